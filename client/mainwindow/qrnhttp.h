#pragma once
// The updater form: downloads the desk client's new program from the update address of the
// user's unit, checks its size and its Ed25519 signature against the public key of the setting
// "升级公钥" (the digest taken as the bytes arrive), and puts it in place of the program by an
// atomic rename in the program folder (the running program keeps its old file open; the next
// start runs the new one). Only a version newer than the installed one is fetched; a download
// that stalls longer than "升级超时" seconds or grows past "升级文件上限" MB is dropped. Any doubt
// about the download deletes it and leaves the installed program and "版本信息" as they were.
#include <QDialog>
#include <QFile>
#include <memory>

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;

namespace qrn {
class UpdateVerifier;
}

namespace qrn::client {

// Downloads of this many bytes or fewer never complete an update.
inline constexpr qint64 kSmallestUpdate = 3833;
inline const QString kUpdateError = QStringLiteral("升级错误!");
inline const QString kUpdateDone = QStringLiteral("升级成功!");
// The default update address (base of the update site) when the unit has none: local setting.
inline const QString kUpdateAddressKey = QStringLiteral("升级地址");
// The public key (base64) that signs published builds: local setting.
inline const QString kUpdateKeyKey = QStringLiteral("升级公钥");
// Seconds a download may go without a byte (local setting, default 30), and the largest program
// in MB (local setting, default 200).
inline const QString kUpdateTimeoutKey = QStringLiteral("升级超时");
inline const QString kUpdateCapKey = QStringLiteral("升级文件上限");
// Why a version label is not installed over the installed one; empty when it is newer (or
// nothing is installed yet).
QString updateVersionRefusal(const QString& offered, const QString& installed);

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
    // The program itself, once its signature is at hand.
    void getProgram();
    // Checks the signature of the downloaded bytes and moves the file into place; empty when done.
    QString install();

    QNetworkAccessManager* net_;
    QNetworkReply* reply_ = nullptr;
    QFile file_;
    qint64 total_ = -1;
    qint64 cap_ = 0;
    int timeoutMs_ = 0;
    QByteArray signature_;
    std::unique_ptr<UpdateVerifier> verifier_;
};

// Shows the updater modally with a caption; updatebz tells the caller whether it installed.
void showqrnhttp(const QString& caption, QWidget* parent = nullptr);

}  // namespace qrn::client
