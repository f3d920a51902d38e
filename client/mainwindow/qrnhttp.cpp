/*
 * Fetches a new program file and swaps it in through a chain of signal handlers, each step started
 * by the one before. A click tests the address and version label, then requests the signature; its
 * finished handler starts the program download, whose bytes go to the verifier and to disk
 * together. When that reply finishes, sizes are compared, the signature is checked and the file is
 * renamed. reply_ holds the one active request, and a handler whose reply is no longer in it does
 * nothing in the program phase. The global updatebz is 1 after a completed install.
 */
#include "qrnhttp.h"

#include <QCloseEvent>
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

}  // namespace

// A blank base gives an empty address. Only one trailing slash is dropped, and a dialect other
// than the exact texts MDB and ORACLE falls to gdb.
QString defaultUpdateAddress(const QString& base, const QString& dialect) {
    const QString b = base.trimmed();
    if (b.isEmpty()) return {};
    const QString folder = dialect == QLatin1String("MDB")      ? QStringLiteral("mdb")
                           : dialect == QLatin1String("ORACLE") ? QStringLiteral("ora")
                                                                : QStringLiteral("gdb");
    return (b.endsWith(QLatin1Char('/')) ? b.chopped(1) : b) + QStringLiteral("/softdown/ver3/") + folder;
}

QString updateProgramPath() { return appdir + kProgramName; }
// The download sits in the program's own folder because a rename replaces a file in one step only
// within one file system.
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
    // A unit address shorter than 20 by gbkLength counts as not set. The default is written into
    // the shared pstr_xtcs, so it outlasts this form.
    if (gbkLength(pstr_xtcs.HTTPIP) < 20)
        pstr_xtcs.HTTPIP = defaultUpdateAddress(readini(kUpdateAddressKey, {}), pstr_xtcs.DBTYPE);
    // Both boxes end in a blank, so their readers trim the text. With an empty HTTPIP this leaves
    // a path without a scheme, which btngetfileClick refuses.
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

// After a finished download reply_ is already null, so the close() that follows a successful
// install leaves updatebz at 1.
void Tfrmqrnhttp::closeEvent(QCloseEvent* e) {
    // Closed while downloading: the partial file goes, nothing is installed.
    if (reply_) {
        abortDownload();
        updatebz = 0;
    }
    QDialog::closeEvent(e);
}

// reply_ is cleared and the signals are disconnected before abort(), because abort() emits
// finished at once and would otherwise run the handlers in the middle of the clean-up. It can be
// called with nothing running. After an install file_ still carries the download name, so the
// removal cannot touch the installed program.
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

// A blank installed version accepts whatever is offered. Labels that cannot be compared are
// refused, and so is an equal one, since a result of 0 is not newer.
QString updateVersionRefusal(const QString& offered, const QString& installed) {
    if (installed.trimmed().isEmpty()) return {};
    bool ok = false;
    const int c = compareVersions(offered, installed, &ok);
    if (!ok) return QStringLiteral("版本号 %1 无法与当前版本 %2 比较,不升级").arg(offered, installed);
    if (c <= 0) return QStringLiteral("版本 %1 不比当前版本 %2 新,不升级").arg(offered, installed);
    return {};
}

void Tfrmqrnhttp::btngetfileClick() {
    updatebz = 0;
    btngetfile->setEnabled(false);
    const QUrl url(URLEdit->text().trimmed());
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        HTTPGetFileError(QStringLiteral("没有升级地址"));
        return;
    }
    // The unit's label names the build; an older or the same one is never put over this one.
    if (const QString no = updateVersionRefusal(pstr_xtcs.HTTPBZ, readini(QStringLiteral("版本信息"), {}));
        !no.isEmpty()) {
        HTTPGetFileError(no);
        return;
    }
    // Text that is not a number becomes 0 and is raised to 1 second; the default 30 gives 30000
    // ms.
    timeoutMs_ = qBound(1, readini(kUpdateTimeoutKey, QStringLiteral("30")).trimmed().toInt(), 3600) * 1000;
    // The cast comes before the shift because 4096 MB is 2^32 bytes, too much for an int. The
    // default 200 gives 209715200 bytes.
    cap_ = qint64(qBound(1, readini(kUpdateCapKey, QStringLiteral("200")).trimmed().toInt(), 4096)) << 20;
    // The signature first: a few bytes, so that the program is checked while it arrives.
    QNetworkRequest req(QUrl(url.toString() + QStringLiteral(".sig")));
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(timeoutMs_);
    reply_ = net_->get(req);
    QNetworkReply* r = reply_;
    signature_.clear();
    connect(r, &QNetworkReply::readyRead, this, [this, r] {
        signature_ += r->readAll();
        if (signature_.size() > 4096) {
            abortDownload();
            HTTPGetFileError(QStringLiteral("签名文件太大"));
        }
    });
    connect(r, &QNetworkReply::finished, this, [this, r] {
        // The reply captured at the request is compared with the current one, so a late signal
        // from a dropped request is ignored.
        if (reply_ != r) return;
        // Cleared before getProgram(), which puts the second request into reply_.
        reply_ = nullptr;
        r->deleteLater();
        if (r->error() != QNetworkReply::NoError) {
            HTTPGetFileError(QStringLiteral("取不到签名: ") + r->errorString());
            return;
        }
        signature_ += r->readAll();
        getProgram();
    });
}

void Tfrmqrnhttp::getProgram() {
    file_.setFileName(FileNameEdit->text().trimmed());
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        HTTPGetFileError(QStringLiteral("无法写入 %1: %2").arg(file_.fileName(), file_.errorString()));
        return;
    }
    // The digest is a running one, so each download needs a fresh verifier.
    verifier_ = std::make_unique<UpdateVerifier>();
    QNetworkRequest req(QUrl(URLEdit->text().trimmed()));
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A server that stops sending is given up after the time-out, not waited for.
    req.setTransferTimeout(timeoutMs_);
    reply_ = net_->get(req);
    QNetworkReply* r = reply_;
    const QString tooBig = QStringLiteral("文件超过上限 %1 MB (设置 %2)").arg(cap_ >> 20).arg(kUpdateCapKey);
    connect(r, &QNetworkReply::downloadProgress, this, [this, r, tooBig](qint64 read, qint64 total) {
        if (reply_ != r) return;
        // Qt reports a total of -1 while the length is unknown; then only the count of bytes read
        // enforces the limit.
        if (total > cap_ || read > cap_) {
            abortDownload();
            HTTPGetFileError(tooBig);
            return;
        }
        HTTPGetFileProgress(total, read);
    });
    connect(r, &QNetworkReply::readyRead, this, [this, r, tooBig] {
        if (reply_ != r) return;
        const QByteArray chunk = r->readAll();
        // Tested before the chunk is taken, so neither the digest nor the file grows past the cap
        // here.
        if (verifier_->size() + chunk.size() > cap_) {
            abortDownload();
            HTTPGetFileError(tooBig);
            return;
        }
        verifier_->add(chunk);
        if (file_.write(chunk) != chunk.size()) {
            // The text is built first because abortDownload() closes and removes the file, which
            // can change its error string.
            const QString why = QStringLiteral("无法写入 %1: %2").arg(file_.fileName(), file_.errorString());
            abortDownload();
            HTTPGetFileError(why);
        }
    });
    connect(r, &QNetworkReply::finished, this, [this, r] {
        if (reply_ != r) return;
        reply_ = nullptr;
        r->deleteLater();
        if (r->error() != QNetworkReply::NoError) {
            // The form's own aborts disconnect this handler first, so a cancelled reply arriving
            // here comes from the transfer time-out.
            const QString why = r->error() == QNetworkReply::OperationCanceledError
                                    ? QStringLiteral("下载超时(%1 秒无数据)").arg(timeoutMs_ / 1000)
                                    : QStringLiteral("下载失败: ") + r->errorString();
            abortDownload();
            HTTPGetFileError(why);
            return;
        }
        // Bytes that had no readyRead of their own are taken here. A short write shows up in the
        // size comparison of HTTPGetFileDoneFile().
        const QByteArray rest = r->readAll();
        verifier_->add(rest);
        file_.write(rest);
        HTTPGetFileDoneFile();
    });
}

void Tfrmqrnhttp::HTTPGetFileProgress(qint64 total, qint64 read) {
    updatebz = 0;
    total_ = total;
    // The bar counts in int while the cap may reach 4096 MB, so both values are clamped.
    ProgressBar1->setMaximum(int(qMin<qint64>(total, INT_MAX)));
    ProgressBar1->setValue(int(qMin<qint64>(read, INT_MAX)));
    // Here 1 means only that everything has arrived: 3833 of 3833 bytes leaves 0, 3834 of 3834
    // sets 1. HTTPGetFileDoneFile() takes it back if the install fails.
    if (read == total && total > kSmallestUpdate) updatebz = 1;
}

void Tfrmqrnhttp::HTTPGetFileError(const QString& text) {
    updatebz = 0;
    messenger().errorbox(kUpdateError + QLatin1Char('\n') + text);
}

void Tfrmqrnhttp::HTTPGetFileDoneFile() {
    // The flush comes first so that size() counts buffered bytes. The announced total, the file
    // and the digested bytes must all agree.
    const bool written = file_.flush() && file_.size() == total_ && verifier_ && verifier_->size() == total_;
    file_.close();
    QString why = QStringLiteral("下载不完整或文件太小(不超过 %1 字节)").arg(kSmallestUpdate);
    if (updatebz == 1 && written) {
        why = install();
        if (why.isEmpty()) {
            // The label is stored only after the rename succeeded, because the next version check
            // compares against it.
            writeini(QStringLiteral("版本信息"), pstr_xtcs.HTTPBZ);
            messenger().infobox(kUpdateDone);
            close();
            return;
        }
    }
    updatebz = 0;
    file_.remove();
    messenger().errorbox(kUpdateError + QLatin1Char('\n') + why);
    close();
}

QString Tfrmqrnhttp::install() {
    QString why;
    // The signature is checked before anything in the program folder is changed.
    if (!verifier_->finish(pstr_xtcs.HTTPBZ, QString::fromLatin1(signature_), readini(kUpdateKeyKey, {}), &why))
        return why;
    // The new program takes the old one's permissions (at least runnable by its owner), then
    // replaces it in one rename: the installed program is either the old or the new one.
    const QString target = updateProgramPath();
    QFileDevice::Permissions perms =
        QFileInfo::exists(target) ? QFile(target).permissions() : QFileDevice::Permissions{};
    perms |= QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Set before the rename, so the program is never in place without its execute permission.
    if (!QFile::setPermissions(file_.fileName(), perms)) return QStringLiteral("无法设置新程序的权限");
    // std::rename is used because QFile::rename refuses a target that already exists.
    if (std::rename(QFile::encodeName(file_.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return QStringLiteral("无法替换 ") + target;
    return {};
}

void showqrnhttp(const QString& caption, QWidget* parent) {
    // The form lives on the stack, so its destructor has dropped a running transfer and its
    // partial file before the caller goes on.
    Tfrmqrnhttp form(parent);
    form.setWindowTitle(caption);
    form.exec();
}

}  // namespace qrn::client
