#include "inifile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <chrono>
#include <thread>

#include "gbktext.h"

namespace qrn {

namespace {

constexpr int kLockWaitMs = 30000;

// The lines of one INI file, with the lookups the class needs. Section and key names match
// without regard to case, as Windows INI files do; everything else is kept as it stands.
class IniText {
  public:
    explicit IniText(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return;
        const QString text = decodeUtf8OrGbk(f.readAll());
        crlf_ = text.contains(QLatin1String("\r\n"));
        lines_ = text.split(QLatin1Char('\n'));
        for (QString& l : lines_)
            if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        if (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
    }

    QByteArray bytes() const {
        const QString eol = crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
        QString out;
        for (const QString& l : lines_) out += l + eol;
        return out.toUtf8();
    }

    // Name of the section that line i opens, or a null string when it opens none.
    QString sectionAt(qsizetype i) const {
        const QString t = lines_.at(i).trimmed();
        if (!t.startsWith(QLatin1Char('['))) return {};
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close < 0) return {};
        return t.mid(1, close - 1).trimmed();
    }

    // Key of line i, or a null string when it holds none.
    QString keyAt(qsizetype i) const {
        const QString& l = lines_.at(i);
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        if (eq < 0 || l.trimmed().startsWith(QLatin1Char(';')) || !sectionAt(i).isNull()) return {};
        return l.left(eq).trimmed();
    }

    QString valueAt(qsizetype i) const {
        const QString& l = lines_.at(i);
        return l.mid(l.indexOf(QLatin1Char('=')) + 1);
    }

    // Line of the header of section, -1 when missing.
    qsizetype findSection(const QString& section) const {
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            const QString name = sectionAt(i);
            if (!name.isNull() && name.compare(section, Qt::CaseInsensitive) == 0) return i;
        }
        return -1;
    }

    // End (exclusive) of the section whose header is line head.
    qsizetype sectionEnd(qsizetype head) const {
        qsizetype i = head + 1;
        while (i < lines_.size() && sectionAt(i).isNull()) ++i;
        return i;
    }

    qsizetype findKey(qsizetype head, const QString& key) const {
        for (qsizetype i = head + 1, end = sectionEnd(head); i < end; ++i) {
            const QString name = keyAt(i);
            if (!name.isNull() && name.compare(key, Qt::CaseInsensitive) == 0) return i;
        }
        return -1;
    }

    void set(const QString& section, const QString& key, const QString& value) {
        QString v = value;
        v.replace(QLatin1String("\r\n"), QLatin1String(" "));
        v.replace(QLatin1Char('\r'), QLatin1Char(' '));
        v.replace(QLatin1Char('\n'), QLatin1Char(' '));
        qsizetype head = findSection(section);
        if (head < 0) {
            lines_ << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + v;
            return;
        }
        const qsizetype at = findKey(head, key);
        if (at >= 0) {
            lines_[at] = keyAt(at) + QLatin1Char('=') + v;
            return;
        }
        // After the last non-blank line of the section, so blank separator lines stay in place.
        qsizetype pos = sectionEnd(head);
        while (pos > head + 1 && lines_.at(pos - 1).trimmed().isEmpty()) --pos;
        lines_.insert(pos, key + QLatin1Char('=') + v);
    }

    // True when something was removed.
    bool remove(const QString& section, const QString& key) {
        const qsizetype head = findSection(section);
        if (head < 0) return false;
        if (key.isEmpty()) {
            lines_.remove(head, sectionEnd(head) - head);
            return true;
        }
        const qsizetype at = findKey(head, key);
        if (at < 0) return false;
        lines_.removeAt(at);
        return true;
    }

    QStringList sections() const {
        QStringList out;
        for (qsizetype i = 0; i < lines_.size(); ++i)
            if (!sectionAt(i).isNull()) out << sectionAt(i);
        return out;
    }

    QStringList keys(qsizetype head) const {
        QStringList out;
        for (qsizetype i = head + 1, end = sectionEnd(head); i < end; ++i)
            if (!keyAt(i).isNull()) out << keyAt(i);
        return out;
    }

  private:
    QStringList lines_;
    bool crlf_ = false;
};

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

// Takes the lock, polling every one to three milliseconds. QLockFile's own wait doubles its sleep
// up to seconds, which starves writers when many processes write at once.
bool takeLock(QLockFile& lock) {
    const QDeadlineTimer deadline(kLockWaitMs);
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired()) return false;
        std::this_thread::sleep_for(
            std::chrono::microseconds(1000 + QRandomGenerator::global()->bounded(2000)));
    }
    return true;
}

// Runs change on the file's lines under the lock and replaces the file atomically when change
// returns true. False (with error) when the lock or the write fails.
bool rewrite(const QString& path, const std::function<bool(IniText&)>& change, QString* error) {
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!takeLock(lock)) {
        setError(error, QStringLiteral("cannot lock %1").arg(path));
        return false;
    }
    IniText ini(path);
    if (!change(ini)) return true;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(ini.bytes()) < 0 || !out.commit()) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
        return false;
    }
    return true;
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QString IniFile::value(const QString& section, const QString& key, const QString& def) const {
    IniText ini(path_);
    const qsizetype head = ini.findSection(section);
    const qsizetype at = head < 0 ? -1 : ini.findKey(head, key);
    return at < 0 ? def : ini.valueAt(at);
}

bool IniFile::setValue(const QString& section, const QString& key, const QString& value, QString* error) {
    return rewrite(
        path_,
        [&](IniText& ini) {
            ini.set(section, key, value);
            return true;
        },
        error);
}

bool IniFile::remove(const QString& section, const QString& key, QString* error) {
    return rewrite(
        path_, [&](IniText& ini) { return ini.remove(section, key); }, error);
}

QStringList IniFile::sections() const { return IniText(path_).sections(); }

QStringList IniFile::keys(const QString& section) const {
    IniText ini(path_);
    const qsizetype head = ini.findSection(section);
    return head < 0 ? QStringList() : ini.keys(head);
}

bool IniFile::hasSection(const QString& section) const { return IniText(path_).findSection(section) >= 0; }

QString IniFile::addUniqueSection(const QString& section, const QString& key, const QString& value,
                                  const std::function<QString(int)>& mark, QString* error) {
    QString name = section;
    const bool ok = rewrite(
        path_,
        [&](IniText& ini) {
            for (int n = 2; ini.findSection(name) >= 0; ++n) name = mark(n);
            ini.set(name, key, value);
            return true;
        },
        error);
    return ok ? name : QString();
}

QString folderFile(const QString& folder, const QString& name) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString readinistr(const QString& folder, const QString& section, const QString& def,
                   const QString& filename) {
    IniFile ini(folderFile(folder, filename));
    const QString v = ini.value(section, QStringLiteral("substr"));
    if (!v.isEmpty()) return v;
    ini.setValue(section, QStringLiteral("substr"), def);
    return def;
}

bool writeinistr(const QString& folder, const QString& section, const QString& value,
                 const QString& filename) {
    return IniFile(folderFile(folder, filename)).setValue(section, QStringLiteral("substr"), value);
}

}  // namespace qrn
