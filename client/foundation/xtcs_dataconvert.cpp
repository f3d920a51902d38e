// The 数据转换 panel of the system-parameter form: a workbook sheet or a dBase table shown in a
// grid, then imported as customers of one unit, with the counts of the import.
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "dataconvert.h"
#include "dbftable.h"
#include "formparts.h"
#include "messenger.h"
#include "qrngrid.h"
#include "workbook.h"
#include "xtcs.h"

namespace qrn::client {

QWidget* Tfrmxtcs::buildDataConvert() {
    auto* pan = named(new QWidget(this), "pan_dataconvert");
    pan->hide();
    auto* v = new QVBoxLayout(pan);
    auto* group = new QGroupBox(QStringLiteral("数据转换"), pan);
    auto* gv = new QVBoxLayout(group);
    DBG_dataconvert = named(new grid::QrnGrid(group), "DBG_dataconvert");
    DBG_dataconvert->setEditTriggers(QAbstractItemView::NoEditTriggers);
    convertModel_ = new QStandardItemModel(this);
    DBG_dataconvert->setModel(convertModel_);
    gv->addWidget(DBG_dataconvert);
    v->addWidget(group, 1);

    auto* bottom = new QWidget(pan);
    bottom->setFixedHeight(100);
    auto* g = new QGridLayout(bottom);
    g->setContentsMargins(4, 2, 4, 2);
    g->setVerticalSpacing(2);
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
    auto* buttons = new QHBoxLayout;
    BitBtn10 = addbutton(bottom, buttons, "BitBtn10", "开始");
    auto* quit = addbutton(bottom, buttons, "BitBtn8", "退出");
    g->addLayout(buttons, 1, 5, 1, 2);
    auto* note = new QLabel(
        QStringLiteral(
            "注意：必须包括glhh,mc,dz,lxr,ypfs,fkfs,\ndhhm1,dhhm2,dhhm3,dhhm4,dhhm5,bz1,bz2,bz3,bz4,bz5"),
        bottom);
    g->addWidget(note, 2, 0, 1, 3);
    lab_dataconvert = named(new QLabel(bottom), "lab_dataconvert");
    lab_dataconvert->setWordWrap(true);
    g->addWidget(lab_dataconvert, 2, 3, 1, 4);
    g->setColumnStretch(1, 1);
    v->addWidget(bottom);

    connect(BitBtn9, &QPushButton::clicked, this, &Tfrmxtcs::BitBtn9Click);
    connect(BitBtn11, &QPushButton::clicked, this, &Tfrmxtcs::BitBtn11Click);
    connect(BitBtn10, &QPushButton::clicked, this, &Tfrmxtcs::BitBtn10Click);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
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
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first()
                                                                         : QString();
}

}  // namespace

void Tfrmxtcs::showConvertTable(const sheet::RowTable& t, int format) {
    convertTable_ = t;
    convertFormat_ = format;
    convertModel_->clear();
    convertModel_->setHorizontalHeaderLabels(t.fields);
    for (int c = 0; c < t.fields.size(); ++c)
        convertModel_->setHeaderData(c, Qt::Horizontal, t.fields[c], grid::kFieldNameRole);
    for (const QStringList& r : t.rows) {
        QList<QStandardItem*> items;
        for (const QString& x : r) items << new QStandardItem(x);
        convertModel_->appendRow(items);
    }
    DBG_dataconvert->setCurrentIndex(convertModel_->index(0, 0));
    edit_hs->setText(QString::number(t.rows.size()));
}

void Tfrmxtcs::convertFault(const QString& error) {
    showConvertTable({}, -1);
    lab_dataconvert->setText(error);
    showmsg(error, 5, kMsgNo);
}

void Tfrmxtcs::openConvertFile(QLineEdit* box, const QString& filter, int format) {
    const QString path = pickFile(this, filter, box->text());
    if (path.isEmpty()) return;
    box->setText(path);
    sheet::RowTable t;
    QString error;
    const bool read = format == int(ImportFormat::Dbf)
                          ? dbf::readDbf(path, &t, &error)
                          : sheet::readWorkbook(path, edit_sheet->text(), &t, &error);
    if (!read) return convertFault(error);
    lab_dataconvert->clear();
    showConvertTable(t, format);
}

void Tfrmxtcs::BitBtn9Click() {
    openConvertFile(edit_dbffile, QStringLiteral("dBase文件 (*.dbf)"), int(ImportFormat::Dbf));
}

void Tfrmxtcs::BitBtn11Click() {
    openConvertFile(edit_xlsfile, QStringLiteral("Excel文件 (*.xls *.xlsx)"), int(ImportFormat::Workbook));
}

void Tfrmxtcs::BitBtn10Click() {
    if (!rb_xls->isChecked() && !rb_dbf->isChecked()) {
        showmsg(QStringLiteral("请选择Dbf或Xls文件格式"), 2, kMsgNo);
        return;
    }
    const ImportFormat f = rb_xls->isChecked() ? ImportFormat::Workbook : ImportFormat::Dbf;
    if (convertFormat_ != int(f)) {
        showmsg(f == ImportFormat::Workbook ? QStringLiteral("请先打开Xls文件")
                                            : QStringLiteral("请先打开Dbf文件"),
                2, kMsgNo);
        return;
    }
    setCursor(Qt::WaitCursor);
    QString error;
    const ImportCounts n = importcustomers(convertTable_, f, edit_dh->text(),
                                           qMax(0, DBG_dataconvert->currentIndex().row()), &error);
    unsetCursor();
    if (error.isEmpty()) {
        lab_dataconvert->setText(importSummary(n));
        return;
    }
    // Rows inserted before the stop stay; say so beside the reason.
    const bool some = n.inserted + n.skipped + n.failed > 0;
    lab_dataconvert->setText(some ? error + QStringLiteral("\n") + importSummary(n) : error);
    showmsg(error, 5, kMsgNo);
}

}  // namespace qrn::client
