#include "login.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "clientformats.h"
#include "dataaccess.h"
#include "definevar.h"
#include "gbktext.h"
#include "helpers.h"
#include "hostinfo.h"
#include "messenger.h"
#include "paperforms.h"
#include "passwordstore.h"
#include "qrndm.h"
#include "sessionlists.h"
#include "settings.h"

namespace qrn::client {

namespace {

qint64 g_socketServerPid = 0;
// The key (XH) of the logged-in operator's staff row.
QVariant g_userXh;
QString g_ip;
QString g_pcname;

// Starts the socket server of the program folder without waiting for it; false when it is missing.
bool startSocketServer() {
    const QString exe = appdir + kSocketServerProgram;
    if (!QFileInfo(exe).isExecutable()) return false;
    qint64 pid = 0;
    if (QProcess::startDetached(exe, {}, appdir, &pid)) g_socketServerPid = pid;
    return true;
}

QString trimmedText(ClientDataSet& ds, const QString& field) { return ds.text(field).trimmed(); }

}  // namespace

QDate serverDate(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toLocalTime().date();
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    QDateTime t = QDateTime::fromString(v.toString().trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid()) return {};
    t.setTimeSpec(Qt::UTC);
    return t.toLocalTime().date();
}

QString connecthost(const QString& address) {
    Midas& m = frmqrndm->midas;
    m.disconnect();
    g_socketServerPid = 0;
    const QString a = address.trimmed();
    if (a != kLocalAddress && a != kLocalHostWord && gbkLength(a) > 3) {
        if (hasletter(a)) {
            m.setHost(a);
            m.setAddress({});
        } else {
            m.setAddress(a);
            m.setHost({});
        }
        return m.connect() ? kResultYes : m.error();
    }
    m.setAddress(kLocalAddress);
    m.setHost({});
    if (m.connect(2000)) return kResultYes;
    if (m.certificateRefused()) return m.error();
    // No socket server answers here: start the one of the program folder and give it a moment
    // to listen.
    if (!startSocketServer()) {
        showmsg(appdir + kSocketServerProgram + QStringLiteral("文件不存在"), 2, kMsgNo);
        return m.connect() ? kResultYes : m.error();
    }
    const QDeadlineTimer until(5000);
    while (!m.connect(500)) {
        if (until.hasExpired() || m.certificateRefused()) return m.error();
        QThread::msleep(50);
    }
    return kResultYes;
}

qint64 startedSocketServer() { return g_socketServerPid; }

void setonline(int flag) {
    // Through the staff provider by the row's key: the server lets every user set his own row's
    // online flag, and no other column of it.
    if (g_userXh.isNull()) return;
    wire::ApplyRequest r;
    r.provider = QStringLiteral("PQrnygzl");
    r.sql = QStringLiteral("SELECT * FROM YGZL");
    r.maxerrors = -1;
    wire::Change c;
    c.kind = wire::ChangeKind::Update;
    c.xh = g_userXh;
    c.values.insert(QStringLiteral("DMONLINE"), flag);
    r.changes.append(c);
    wire::ApplyResult res;
    frmqrndm->server().apply(r, &res);
}

QString loginuser(const QString& code, const QString& password) {
    ClientDataSet& l = frmqrndm->CdsQrnlogin;
    l.close();
    l.setParam(QStringLiteral("as_dm"), code);
    l.setParam(QStringLiteral("as_mm"), password);
    if (!l.open()) {
        // Refused by the server (too many failures, another check of the code runs): its reason.
        if (l.lastFailure() == RemoteFailure::Refused) return l.lastError();
        showmsg(QStringLiteral("再见,不能连接到服务器!"), 2, kMsgNo);
        requestProgramEnd();
        return QStringLiteral("N");
    }
    if (l.isEmpty()) return QStringLiteral("N");
    l.first();
    pstr_user.DM = trimmedText(l, QStringLiteral("dm"));
    pstr_user.SM = trimmedText(l, QStringLiteral("sm"));
    pstr_user.DH = trimmedText(l, QStringLiteral("dh"));
    pstr_user.GLFW = trimmedText(l, QStringLiteral("glfw"));
    pstr_user.QQ = trimmedText(l, QStringLiteral("qq"));
    pstr_user.MM = password;
    // The online flag of the staff row just verified, by its key and bound values. (The server
    // replaced an older plain password by its hash while verifying it.)
    g_userXh = l.value(QStringLiteral("xh"));
    setonline(1);
    l.close();
    return kResultYes;
}

void loadsysinfo(const QString& mode) {
    const bool init = mode == QLatin1String("init");
    if (init) {
        setLoginFormats();
        g_ip = getlocalip();
        g_pcname = getpcname();
    }
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    // CURRENT_TIMESTAMP: the server's clock on both engines behind it.
    const bool ok = Openwithsql(
        t, QStringLiteral("SELECT QRNXTCS.*, CURRENT_TIMESTAMP AS SYSDATA FROM QRNXTCS WHERE DH = :dh"),
        {{QStringLiteral("dh"), pstr_user.DH}});
    if (!ok || t.isEmpty()) {
        pstr_xtcs.SYSDATA = pstr_xtcs.JYDATA = QDate::currentDate();
    } else {
        // A missing column stops the reading there; the fields after it keep their values.
        const struct {
            const char* column;
            QString* field;
        } texts[] = {{"MC", &pstr_xtcs.MC},
                     {"HTTPBZ", &pstr_xtcs.HTTPBZ},
                     {"HTTPIP", &pstr_xtcs.HTTPIP},
                     {"FETIONHOSTID", &pstr_xtcs.fetionhostid},
                     {"FETIONPASS", &pstr_xtcs.fetionpass},
                     {"FETIONSENDID", &pstr_xtcs.fetionsendid}};
        bool complete = true;
        for (const auto& f : texts) {
            const QString c = QString::fromLatin1(f.column);
            if (!t.hasField(c)) {
                complete = false;
                break;
            }
            *f.field = trimmedText(t, c);
        }
        // The SMS password is this station's own, kept protected (older rows held it in the clear).
        if (pstr_xtcs.fetionpass.isEmpty()) pstr_xtcs.fetionpass = storedSmsPassword();
        const QDate d = serverDate(t.value(QStringLiteral("SYSDATA")));
        if (complete && d.isValid()) pstr_xtcs.SYSDATA = pstr_xtcs.JYDATA = d;
    }
    t.close();
    const QDate s = pstr_xtcs.SYSDATA;
    pstr_xtcs.MONTHFROM = s.isValid() ? QDate(s.year(), s.month(), 1) : QDate();
    QString last;
    pstr_xtcs.MONTHTO = s.isValid() && monthend(QString::number(s.year()), QString::number(s.month()), &last)
                            ? strtodate(last)
                            : QDate();
    if (init) {
        QString r;
        frmqrndm->server().call(QStringLiteral("loginhost"),
                                {pstr_xtcs.MC, pstr_user.DM, pstr_user.SM, g_ip, g_pcname, pstr_xtcs.DBTYPE},
                                &r);
    }
}

QString initsession(const QString& mode) {
    const bool init = mode == QLatin1String("init");
    if (init) pstr_xtcs.DBTYPE = QStringLiteral("MDB");
    loadsysinfo(mode);
    if (init) {
        readsettings();
        if (QString e = loadygzl(); !e.isEmpty()) return e;
        loadwzzd();
        loadtc();
        if (QString e = loadusermenu(); !e.isEmpty()) return e;
        loadxtcs();
        addpaperforms();
    }
    if (setting(QStringLiteral("短信控件注册")) == QLatin1String("1")) {
        smsobj = createSmsObject();
        if (!smsobj) showmsg(QStringLiteral("短信控件无法注册!"), 2, kMsgNo);
    }
    return {};
}

const QString& sessionIp() { return g_ip; }
const QString& sessionPcName() { return g_pcname; }

}  // namespace qrn::client
