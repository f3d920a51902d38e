#pragma once
// The updater form: downloads the desk client's new program from the update address of the
// user's unit, checks its size and its Ed25519 signature against the public key of the setting
// "升级公钥", and puts it in place of the program by an atomic rename in the program folder (the
// running program keeps its old file open; the next start runs the new one). Any doubt about
// the download deletes it and leaves the installed program and "版本信息" as they were.
#include <QDialog>
#include <QFile>

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;

namespace qrn::client {

// Downloads of this many bytes or fewer never complete an update.
inline constexpr qint64 kSmallestUpdate = 3833;
inline const QString kUpdateError = QStringLiteral("升级错误!");
inline const QString kUpdateDone = QStringLiteral("升级成功!");
// The default update address (base of the update site) when the unit has none: local setting.
inline const QString kUpdateAddressKey = QStringLiteral("升级地址");
// The public key (base64) that signs published builds: local setting.
inline const QString kUpdateKeyKey = QStringLiteral("升级公钥");

// The default update address for a dialect: base + "/softdown/ver3/" + "mdb", "ora" or "gdb";
// empty when no base address is set.
QString defaultUpdateAddress(const QString& base, const QString& dialect);
// The program file the updater replaces and the name of the download beside it.
QString updateProgramPath();
QString updateDownloadPath();

class Tfrmqrnhttp : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmqrnhttp(QWidget* parent = nullptr);
    ~Tfrmqrnhttp() override;

    void btngetfileClick();
    void btnexitClick() { close(); }
    void HTTPGetFileProgress(qint64 total, qint64 read);
    void HTTPGetFileError(const QString& text);
    void HTTPGetFileDoneFile();

    QLabel *ver1, *ver2;
    QPushButton *btngetfile, *btnexit;
    QProgressBar* ProgressBar1;
    QLineEdit *URLEdit, *FileNameEdit;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void abortDownload();
    // Checks the signature of the downloaded file and moves it into place; empty text when done.
    QString install(const QByteArray& signature);

    QNetworkAccessManager* net_;
    QNetworkReply* reply_ = nullptr;
    QFile file_;
    qint64 total_ = -1;
};

// Shows the updater modally with a caption; updatebz tells the caller whether it installed.
void showqrnhttp(const QString& caption, QWidget* parent = nullptr);

}  // namespace qrn::client
