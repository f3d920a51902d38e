// The 数据转换 panel of the system-parameter form: a workbook sheet or a dBase table shown in a
// grid, then imported as customers of one unit, with the counts of the import.
#include <QAbstractTableModel>
#include <QColor>
#include <QSet>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "codepage.h"
#include "dataconvert.h"
#include "formparts.h"
#include "messenger.h"
#include "qrngrid.h"
#include "settings.h"
#include "xtcs.h"

namespace qrn::client {

// The source rows as the grid shows them: the table itself (held here, so that it lives as long
// as the view that asks for it), replaced by one reset, so that ten thousand rows cost one pass of
// the view instead of one insertion (and one accessibility event) each. A cell that could not be
// read shows as "?" in red.
class ConvertModel : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;
    // The table arrives by value and is moved in, and the fault marks are rebuilt inside the same
    // reset, so the view never asks for new rows with the marks of the former table.
    void setTable(sheet::RowTable t) {
        beginResetModel();
        table_ = std::move(t);
        faulty_.clear();
        // One key per faulty cell, the row above the lower 16 bits and the column in them: row 3,
        // column 2 gives 3 * 65536 + 2 = 196610. Keys stay distinct while columns are below 65536;
        // data() builds the same key, so the two must change together.
        for (const sheet::CellFault& f : table_.faults) faulty_.insert(qint64(f.row) << 16 | f.column);
        endResetModel();
    }
    const sheet::RowTable& table() const { return table_; }
    // A valid parent is a cell, and cells have no children in a flat table, hence 0 here and in
    // columnCount().
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(table_.rows.size()); }
    int columnCount(const QModelIndex& p = {}) const override {
        return p.isValid() ? 0 : int(table_.fields.size());
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid()) return {};
        const bool fault = !faulty_.isEmpty() && faulty_.contains(qint64(i.row()) << 16 | i.column());
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return fault ? QVariant(QStringLiteral("?")) : QVariant(table_.rows[i.row()].value(i.column()));
        if (role == Qt::ForegroundRole && fault) return QColor(Qt::red);
        return {};
    }
    // The grid's own role for field names gets the same text as the visible heading. Row headings
    // fall through to Qt's default, which numbers them from 1.
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && (role == Qt::DisplayRole || role == grid::kFieldNameRole))
            return table_.fields.value(section);
        return QAbstractTableModel::headerData(section, o, role);
    }

  private:
    sheet::RowTable table_;
    QSet<qint64> faulty_;
};

namespace {

// The code pages offered for a dBase table that names none: iconv name and caption.
struct CodePageChoice {
    const char* name;
    const char* caption;
};
// The name becomes the item data and is what the local setting stores, while the caption is only
// displayed. The first entry is also the fallback when the stored name is not in the list.
const CodePageChoice kCodePages[] = {
    {"CP936", "GBK (936)"},       {"UTF-8", "UTF-8"},          {"GB18030", "GB18030"},
    {"CP950", "Big5 (950)"},      {"CP1252", "西欧 (1252)"},  {"CP437", "DOS (437)"},
};
const QString kCodePageKey = QStringLiteral("dBase代码页");

}  // namespace

// Creates convertModel_ and the widgets that the other methods of this panel use without a check,
// so it has to run before any of them.
QWidget* Tfrmxtcs::buildDataConvert() {
    auto* pan = named(new QWidget(this), "pan_dataconvert");
    pan->hide();
    auto* v = new QVBoxLayout(pan);
    auto* group = new QGroupBox(QStringLiteral("数据转换"), pan);
    auto* gv = new QVBoxLayout(group);
    DBG_dataconvert = named(new grid::QrnGrid(group), "DBG_dataconvert");
    DBG_dataconvert->setEditTriggers(QAbstractItemView::NoEditTriggers);
    convertModel_ = new ConvertModel(this);
    DBG_dataconvert->setModel(convertModel_);
    gv->addWidget(DBG_dataconvert);
    v->addWidget(group, 1);

    auto* bottom = new QWidget(pan);
    bottom->setFixedHeight(100);
    auto* g = new QGridLayout(bottom);
    g->setContentsMargins(4, 2, 4, 2);
    g->setVerticalSpacing(2);
    // Builds one row of the file pickers and stores the widgets through the pointers to the
    // members. Both radio buttons get the same parent, which makes them exclude each other;
    // neither starts ticked, so BitBtn10Click has to ask for a choice.
    const auto picker = [&](const char* radio, const char* caption, QRadioButton** rb, const char* edit,
                            QLineEdit** box, const char* btn, QPushButton** b, int row) {
        *rb = named(new QRadioButton(QString::fromUtf8(caption), bottom), radio);
        *box = named(new QLineEdit(bottom), edit);
        *b = named(new QPushButton(QStringLiteral("..."), bottom), btn);
        (*b)->setAutoDefault(false);
        (*b)->setFixedWidth(30);
        g->addWidget(*rb, row, 0);
        g->addWidget(*box, row, 1);
        g->addWidget(*b, row, 2);
    };
    picker("rb_dbf", "Dbf文件格式路径：", &rb_dbf, "edit_dbffile", &edit_dbffile, "BitBtn9", &BitBtn9, 0);
    picker("rb_xls", "Xls文件格式路径：", &rb_xls, "edit_xlsfile", &edit_xlsfile, "BitBtn11", &BitBtn11, 1);
    edit_dbffile->setToolTip(
        QStringLiteral("mc,dhhm,xb,dy,hh,dz,xjpd,sspd,pp,zp1,zpsl1,zp2,zpsl2,jp1,jpsl1,jp2,jpsl2"));
    edit_dbffile->setStatusTip(QStringLiteral("DBF包括的字段"));
    cb_dbfcodepage = named(new QComboBox(bottom), "cb_dbfcodepage");
    cb_dbfcodepage->setToolTip(QStringLiteral("文件未注明代码页时按此读取"));
    for (const CodePageChoice& c : kCodePages)
        cb_dbfcodepage->addItem(QString::fromUtf8(c.caption), QByteArray(c.name));
    const int chosen = cb_dbfcodepage->findData(
        codePageName(readini(kCodePageKey, QStringLiteral("CP936"))));
    // findData() gives -1 for a name that is not offered, and qMax turns that into entry 0, CP936.
    cb_dbfcodepage->setCurrentIndex(qMax(0, chosen));
    edit_sheet = named(new QLineEdit(QStringLiteral("sheet1"), bottom), "edit_sheet");
    edit_dh = named(new QLineEdit(bottom), "edit_dh");
    edit_hs = named(new QLineEdit(bottom), "edit_hs");
    edit_hs->setReadOnly(true);
    for (QLineEdit* e : {edit_sheet, edit_dh, edit_hs}) e->setFixedWidth(80);
    g->addWidget(new QLabel(QStringLiteral("单位代号："), bottom), 0, 3);
    g->addWidget(edit_dh, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("总用户数："), bottom), 0, 5);
    g->addWidget(edit_hs, 0, 6);
    g->addWidget(new QLabel(QStringLiteral("sheet:"), bottom), 1, 3);
    g->addWidget(edit_sheet, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("代码页："), bottom), 0, 7);
    g->addWidget(cb_dbfcodepage, 0, 8);
    auto* buttons = new QHBoxLayout;
    BitBtn10 = addbutton(bottom, buttons, "BitBtn10", "开始");
    btnconvertstop = addbutton(bottom, buttons, "btnconvertstop", "停止");
    btnconvertstop->setEnabled(false);
    auto* quit = addbutton(bottom, buttons, "BitBtn8", "退出");
    g->addLayout(buttons, 1, 5, 1, 4);
    pb_dataconvert = named(new QProgressBar(bottom), "pb_dataconvert");
    // A range of 0 to 1 at value 0 draws an empty bar, whereas 0 to 0 would make Qt show its
    // moving busy indicator.
    pb_dataconvert->setRange(0, 1);
    pb_dataconvert->setValue(0);
    auto* note = new QLabel(
        QStringLiteral(
            "注意：必须包括glhh,mc,dz,lxr,ypfs,fkfs,\ndhhm1,dhhm2,dhhm3,dhhm4,dhhm5,bz1,bz2,bz3,bz4,bz5"),
        bottom);
    g->addWidget(note, 2, 0, 1, 3);
    lab_dataconvert = named(new QLabel(bottom), "lab_dataconvert");
    lab_dataconvert->setWordWrap(true);
    g->addWidget(lab_dataconvert, 2, 3, 1, 4);
    g->addWidget(pb_dataconvert, 2, 7, 1, 2);
    g->setColumnStretch(1, 1);
    v->addWidget(bottom);

    connect(BitBtn9, &QPushButton::clicked, this, &Tfrmxtcs::BitBtn9Click);
    connect(BitBtn11, &QPushButton::clicked, this, &Tfrmxtcs::BitBtn11Click);
    connect(BitBtn10, &QPushButton::clicked, this, &Tfrmxtcs::BitBtn10Click);
    connect(btnconvertstop, &QPushButton::clicked, this, &Tfrmxtcs::btnconvertstopClick);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // Another code page for a table that names none: kept, and the open table read again by it.
    connect(cb_dbfcodepage, &QComboBox::activated, this, [this] {
        // activated comes only from a choice by the operator, so restoring the setting above does
        // not write it back.
        writeini(kCodePageKey, QString::fromLatin1(cb_dbfcodepage->currentData().toByteArray()));
        // A workbook in the grid is left alone. After a failed read convertFormat_ is -1, so a new
        // code page then counts only from the next time a file is opened.
        if (convertFormat_ == int(ImportFormat::Dbf) && !converting_) showConvertFile(convertPath_, convertFormat_);
    });
    return pan;
}

namespace {

// The file the operator picks in the dialog, empty when cancelled. Qt's own dialog, so that it
// looks the same on every desktop.
QString pickFile(QWidget* parent, const QString& filter, const QString& current) {
    QFileDialog d(parent, QStringLiteral("打开"), current, filter);
    d.setObjectName(QStringLiteral("convertFileDialog"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile limits the choice to one file, so the first entry is the whole answer; the list
    // is tested because first() needs a non-empty one.
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first()
                                                                         : QString();
}

}  // namespace

// Format and rows change together here, so convertFormat_ tells what the grid really holds;
// BitBtn10Click relies on that before it imports.
void Tfrmxtcs::showConvertTable(const sheet::RowTable& t, int format) {
    convertFormat_ = format;
    convertModel_->setTable(t);
    // BitBtn10Click passes the current row on to the import, so a newly opened table begins at row
    // 0. For an empty table index(0, 0) is invalid and leaves no current cell.
    DBG_dataconvert->setCurrentIndex(convertModel_->index(0, 0));
    edit_hs->setText(QString::number(t.rows.size()));
}

// Empties the grid and sets the format to -1, so that the rows of the file opened before cannot be
// imported after a failed read. The reason stays in the label as well as in the message.
void Tfrmxtcs::convertFault(const QString& error) {
    showConvertTable({}, -1);
    lab_dataconvert->setText(error);
    showmsg(error, 5, kMsgNo);
}

// Cancelling leaves the box, the grid and the open file as they were. The radio buttons are not
// touched by a pick; BitBtn10Click compares them with the open file later.
void Tfrmxtcs::openConvertFile(QLineEdit* box, const QString& filter, int format) {
    const QString path = pickFile(this, filter, box->text());
    if (path.isEmpty()) return;
    box->setText(path);
    showConvertFile(path, format);
}

void Tfrmxtcs::showConvertFile(const QString& path, int format) {
    sheet::RowTable t;
    QString error;
    // When the code page handler calls, path is convertPath_ itself. Assigning it to itself
    // changes nothing, but clearing convertPath_ before this line would empty the argument too.
    convertPath_ = path;
    // Cleared before the read, so the page of the table opened before cannot be shown for this
    // file.
    convertCodePage_.clear();
    if (!readImportSource(path, ImportFormat(format), edit_sheet->text(),
                          cb_dbfcodepage->currentData().toByteArray(), &t, &error, &convertCodePage_))
        return convertFault(error);
    QStringList lines;
    if (!convertCodePage_.isEmpty()) lines << convertCodePage_;
    // The number counts cells, not rows: two unreadable cells in one row count as 2. The text
    // after it describes only the row of the first fault.
    if (!t.faults.isEmpty())
        lines << QStringLiteral("%1个单元无法读取(显示为?),其所在行不导入; %2")
                     .arg(t.faults.size())
                     .arg(t.rowFault(t.faults.first().row));
    lab_dataconvert->setText(lines.join(u'\n'));
    showConvertTable(t, format);
}

void Tfrmxtcs::BitBtn9Click() {
    openConvertFile(edit_dbffile, QStringLiteral("dBase文件 (*.dbf)"), int(ImportFormat::Dbf));
}

void Tfrmxtcs::BitBtn11Click() {
    openConvertFile(edit_xlsfile, QStringLiteral("Excel文件 (*.xls *.xlsx)"), int(ImportFormat::Workbook));
}

// Imports the rows held by the model, not the file: both checks come first, then the controls are
// locked, importcustomers runs with a callback for progress and stop, and the controls are
// released before the result is shown.
void Tfrmxtcs::BitBtn10Click() {
    // The callback below processes events while the import is still on the stack, so a second
    // start could arrive inside the first one.
    if (converting_) return;
    if (!rb_xls->isChecked() && !rb_dbf->isChecked()) {
        showmsg(QStringLiteral("请选择Dbf或Xls文件格式"), 2, kMsgNo);
        return;
    }
    const ImportFormat f = rb_xls->isChecked() ? ImportFormat::Workbook : ImportFormat::Dbf;
    // The ticked format must be that of the rows in the grid. With a workbook open and Dbf ticked,
    // the operator is asked to open a Dbf file; with no file open the value is -1 and matches
    // neither.
    if (convertFormat_ != int(f)) {
        showmsg(f == ImportFormat::Workbook ? QStringLiteral("请先打开Xls文件")
                                            : QStringLiteral("请先打开Dbf文件"),
                2, kMsgNo);
        return;
    }
    // The import saves batch by batch; between them the window answers, the bar moves and 停止
    // can end it. Everything but 停止 waits meanwhile.
    const auto hold = [this](bool busy) {
        // The pickers and the code page box are locked because each of them replaces the model's
        // table, which the import has been given. The flag also keeps the code page handler from
        // reading the file again.
        converting_ = busy;
        for (QWidget* w : {static_cast<QWidget*>(BitBtn10), static_cast<QWidget*>(BitBtn9),
                           static_cast<QWidget*>(BitBtn11), static_cast<QWidget*>(DBG_dataconvert),
                           static_cast<QWidget*>(cb_dbfcodepage)})
            w->setEnabled(!busy);
        btnconvertstop->setEnabled(busy);
    };
    // Without this reset, a stop from the last run would end the new one at its first callback.
    convertStop_ = false;
    hold(true);
    pb_dataconvert->setRange(0, 1);
    pb_dataconvert->setValue(0);
    setCursor(Qt::BusyCursor);
    QString error;
    // Unit code and current row are read once, before the import begins. currentIndex().row() is
    // -1 without a current cell, and qMax makes that row 0.
    const ImportCounts n = importcustomers(
        convertModel_->table(), f, edit_dh->text(), qMax(0, DBG_dataconvert->currentIndex().row()), &error,
        [this](int done, int total) {
            // A total of 0 would give the range 0 to 0, the busy indicator, so the upper end is at
            // least 1.
            pb_dataconvert->setRange(0, qMax(1, total));
            pb_dataconvert->setValue(done);
            QCoreApplication::processEvents();
            // Read after processEvents(), because a click on 停止 is delivered there; read earlier,
            // it would take effect one callback later.
            return !convertStop_;
        });
    unsetCursor();
    hold(false);
    if (error.isEmpty()) {
        lab_dataconvert->setText(importSummary(n));
        return;
    }
    // Rows inserted before the stop stay; say so beside the reason.
    const bool some = n.inserted + n.skipped + n.failed > 0;
    lab_dataconvert->setText(some ? error + QStringLiteral("\n") + importSummary(n) : error);
    showmsg(error, 5, kMsgNo);
}

// Only raises the flag. The running import learns of it from the return value of its progress
// callback.
void Tfrmxtcs::btnconvertstopClick() { convertStop_ = true; }

}  // namespace qrn::client
