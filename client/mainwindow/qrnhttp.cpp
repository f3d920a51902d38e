#include "qrnhttp.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "definevar.h"
#include "gbktext.h"
#include "messenger.h"
#include "settings.h"
#include "updatesign.h"

namespace qrn::client {

namespace {

// The program file of the desk client in the program folder.
const QString kProgramName = QStringLiteral("qrncmain");
constexpr int kSignatureTimeoutMs = 30000;

}  // namespace

QString defaultUpdateAddress(const QString& base, const QString& dialect) {
    const QString b = base.trimmed();
    if (b.isEmpty()) return {};
    const QString folder = dialect == QLatin1String("MDB")      ? QStringLiteral("mdb")
                           : dialect == QLatin1String("ORACLE") ? QStringLiteral("ora")
                                                                : QStringLiteral("gdb");
    return (b.endsWith(QLatin1Char('/')) ? b.chopped(1) : b) + QStringLiteral("/softdown/ver3/") + folder;
}

QString updateProgramPath() { return appdir + kProgramName; }
QString updateDownloadPath() { return appdir + kProgramName + QStringLiteral("new"); }

Tfrmqrnhttp::Tfrmqrnhttp(QWidget* parent) : QDialog(parent), net_(new QNetworkAccessManager(this)) {
    setObjectName(QStringLiteral("frmqrnhttp"));
    setWindowTitle(QStringLiteral("程序升级"));
    auto* v = new QVBoxLayout(this);
    ver1 = new QLabel(this);
    ver1->setObjectName(QStringLiteral("ver1"));
    ver2 = new QLabel(this);
    ver2->setObjectName(QStringLiteral("ver2"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    // The address and target boxes lie outside the visible area of the form.
    URLEdit = new QLineEdit(this);
    URLEdit->setObjectName(QStringLiteral("URLEdit"));
    URLEdit->hide();
    FileNameEdit = new QLineEdit(this);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    FileNameEdit->hide();
    btngetfile = new QPushButton(QStringLiteral("开始下载"), this);
    btngetfile->setObjectName(QStringLiteral("btngetfile"));
    btnexit = new QPushButton(QStringLiteral("退出"), this);
    btnexit->setObjectName(QStringLiteral("btnexit"));
    v->addWidget(ver1);
    v->addWidget(ver2);
    v->addStretch(1);
    v->addWidget(ProgressBar1);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(btngetfile);
    h->addWidget(btnexit);
    v->addLayout(h);
    connect(btngetfile, &QPushButton::clicked, this, &Tfrmqrnhttp::btngetfileClick);
    connect(btnexit, &QPushButton::clicked, this, &Tfrmqrnhttp::btnexitClick);

    // FormCreate.
    updatebz = 0;
    if (gbkLength(pstr_xtcs.HTTPIP) < 20)
        pstr_xtcs.HTTPIP = defaultUpdateAddress(readini(kUpdateAddressKey, {}), pstr_xtcs.DBTYPE);
    URLEdit->setText(pstr_xtcs.HTTPIP + QLatin1Char('/') + kProgramName + QLatin1Char(' '));
    FileNameEdit->setText(updateDownloadPath() + QLatin1Char(' '));
}

Tfrmqrnhttp::~Tfrmqrnhttp() { abortDownload(); }

void Tfrmqrnhttp::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    resize(450, 220);
    setWindowTitle(QStringLiteral("程序更新:点击开始下载新程序..."));
    ver1->setText(QStringLiteral("当前版本:") + readini(QStringLiteral("版本信息"), {}));
    ver2->setText(QStringLiteral("最新版本:") + pstr_xtcs.HTTPBZ);
    updatebz = 0;
}

void Tfrmqrnhttp::closeEvent(QCloseEvent* e) {
    // Closed while downloading: the partial file goes, nothing is installed.
    if (reply_) {
        abortDownload();
        updatebz = 0;
    }
    QDialog::closeEvent(e);
}

void Tfrmqrnhttp::abortDownload() {
    if (reply_) {
        QNetworkReply* r = reply_;
        reply_ = nullptr;
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
    if (file_.isOpen()) file_.close();
    if (!file_.fileName().isEmpty()) file_.remove();
}

void Tfrmqrnhttp::btngetfileClick() {
    updatebz = 0;
    btngetfile->setEnabled(false);
    const QUrl url(URLEdit->text().trimmed());
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        HTTPGetFileError(QStringLiteral("no update address"));
        return;
    }
    file_.setFileName(FileNameEdit->text().trimmed());
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        HTTPGetFileError(file_.errorString());
        return;
    }
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = net_->get(req);
    QNetworkReply* r = reply_;
    connect(r, &QNetworkReply::downloadProgress, this,
            [this](qint64 read, qint64 total) { HTTPGetFileProgress(total, read); });
    connect(r, &QNetworkReply::readyRead, this, [this, r] {
        const QByteArray chunk = r->readAll();
        if (file_.write(chunk) != chunk.size()) {
            const QString why = file_.errorString();
            abortDownload();
            HTTPGetFileError(why);
        }
    });
    connect(r, &QNetworkReply::finished, this, [this, r] {
        if (reply_ != r) return;
        reply_ = nullptr;
        r->deleteLater();
        if (r->error() != QNetworkReply::NoError) {
            const QString why = r->errorString();
            abortDownload();
            HTTPGetFileError(why);
            return;
        }
        file_.write(r->readAll());
        HTTPGetFileDoneFile();
    });
}

void Tfrmqrnhttp::HTTPGetFileProgress(qint64 total, qint64 read) {
    updatebz = 0;
    total_ = total;
    ProgressBar1->setMaximum(int(qMin<qint64>(total, INT_MAX)));
    ProgressBar1->setValue(int(qMin<qint64>(read, INT_MAX)));
    if (read == total && total > kSmallestUpdate) updatebz = 1;
}

void Tfrmqrnhttp::HTTPGetFileError(const QString& text) {
    updatebz = 0;
    messenger().errorbox(kUpdateError + QLatin1Char('\n') + text);
}

void Tfrmqrnhttp::HTTPGetFileDoneFile() {
    const bool written = file_.flush() && file_.size() == total_;
    file_.close();
    QString why = QStringLiteral("the download is incomplete or too small");
    if (updatebz == 1 && written) {
        // The signature of the build lies beside it on the update site.
        QNetworkRequest req(QUrl(URLEdit->text().trimmed() + QStringLiteral(".sig")));
        req.setTransferTimeout(kSignatureTimeoutMs);
        QNetworkReply* sig = net_->get(req);
        QEventLoop wait;
        connect(sig, &QNetworkReply::finished, &wait, &QEventLoop::quit);
        wait.exec();
        sig->deleteLater();
        why = sig->error() == QNetworkReply::NoError ? install(sig->readAll())
                                                     : QStringLiteral("no signature: ") + sig->errorString();
        if (why.isEmpty()) {
            writeini(QStringLiteral("版本信息"), pstr_xtcs.HTTPBZ);
            messenger().errorbox(kUpdateDone);
            close();
            return;
        }
    }
    updatebz = 0;
    file_.remove();
    messenger().errorbox(kUpdateError + QLatin1Char('\n') + why);
    close();
}

QString Tfrmqrnhttp::install(const QByteArray& signature) {
    QFile f(file_.fileName());
    if (!f.open(QIODevice::ReadOnly)) return f.errorString();
    const QByteArray program = f.readAll();
    f.close();
    QString why;
    if (!verifyUpdate(pstr_xtcs.HTTPBZ, program, QString::fromLatin1(signature), readini(kUpdateKeyKey, {}),
                      &why))
        return why;
    // The new program takes the old one's permissions (at least runnable by its owner), then
    // replaces it in one rename: the installed program is either the old or the new one.
    const QString target = updateProgramPath();
    QFileDevice::Permissions perms =
        QFileInfo::exists(target) ? QFile(target).permissions() : QFileDevice::Permissions{};
    perms |= QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!QFile::setPermissions(f.fileName(), perms)) return QStringLiteral("cannot set the permissions");
    if (std::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return QStringLiteral("cannot replace ") + target;
    return {};
}

void showqrnhttp(const QString& caption, QWidget* parent) {
    Tfrmqrnhttp form(parent);
    form.setWindowTitle(caption);
    form.exec();
}

}  // namespace qrn::client
