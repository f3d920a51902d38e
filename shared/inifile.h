#pragma once
// INI files of the system: PC.INI, PCERRORLOG.INI, PCGRIDCOL.INI and the registry store.
// One section per setting, the value under the key "substr". Files are written in UTF-8;
// files in GBK (from a Windows installation) are read too. Own code, not QSettings, because
// QSettings neither keeps the layout nor reads GBK.
#include <QString>
#include <QStringList>
#include <functional>

namespace qrn {

class IniFile {
  public:
    explicit IniFile(QString path);

    const QString& path() const { return path_; }

    // Value of key in section, or def when the section or key is missing. Reads the file
    // afresh at every call, since other processes may write it.
    QString value(const QString& section, const QString& key, const QString& def = {}) const;
    // Writes one key; creates the file and the section when missing. The file is replaced
    // atomically under a lock file, so concurrent writers never lose each other's keys.
    // A value is one line: line breaks in it are written as blanks.
    // False (with error set) when the file cannot be written.
    bool setValue(const QString& section, const QString& key, const QString& value, QString* error = nullptr);
    // Removes a key (or the whole section when key is empty). False when the file cannot be written.
    bool remove(const QString& section, const QString& key = {}, QString* error = nullptr);
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    bool hasSection(const QString& section) const;

    // Writes key = value into a new section: section itself when that name is free, else the
    // first free name of mark(2), mark(3), ... (each a whole section name). The check and the
    // write happen under one lock. Returns the name used, empty on a write failure.
    QString addUniqueSection(const QString& section, const QString& key, const QString& value,
                             const std::function<QString(int)>& mark, QString* error = nullptr);

  private:
    QString path_;
};

// folder + name; a separator is put between them when folder lacks a trailing one.
QString folderFile(const QString& folder, const QString& name);

// The settings rule: read key "substr" of section; when missing or empty, write def into the
// file and return it. A non-empty value is returned untrimmed.
QString readinistr(const QString& folder, const QString& section, const QString& def,
                   const QString& filename = QStringLiteral("PC.INI"));
// Writes value under "substr" of section in folder + filename. False when it cannot be written.
bool writeinistr(const QString& folder, const QString& section, const QString& value,
                 const QString& filename = QStringLiteral("PC.INI"));

}  // namespace qrn
