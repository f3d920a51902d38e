#pragma once
// The upload pages of the transaction list (mode "ldzldataup"): the older database file, the
// uploading and the receiving unit, the period or card, and one page each for customers,
// transactions and call records, listed from the older database and uploaded into the current one.
#include <QWidget>

#include "database.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

struct UploadCounts;

class LdzlDataupPanel : public QWidget {
    Q_OBJECT
  public:
    explicit LdzlDataupPanel(QWidget* parent = nullptr);

    // Showing the form: the path of the older file last used.
    void FormShow();
    // Closing the form: the path is kept, the older database and the unit copies closed.
    void closesteps();

    void BitBtn9Click();
    void btnyhzlcxClick();
    void btnyhzlupClick();
    void btnldzldataupcxClick();
    void btnldzlupClick();
    void btnldlsdataupcxClick();
    void btnldlsupClick();

    QLineEdit* ed_dataupfile;
    QPushButton* BitBtn9;
    QComboBox* DBL_dataupold;  // the uploading unit (a copy of the unit list)
    QComboBox* DBL_dataupdw;   // the receiving unit
    QRadioButton* rb_dataupdate;
    QRadioButton* rb_dataupcard;
    QDateEdit *dtp_dataupfrom, *dtp_dataupto;
    QLineEdit* ed_dataupcard;
    QTabWidget* pc_dataup;
    grid::QrnGrid* DBG_Yhzldataup;
    grid::QrnGrid* DBG_Ldzldataup;
    grid::QrnGrid* DBG_Ldlsdataup;
    QPushButton *btnyhzlcx, *btnyhzlup, *btnldzldataupcx, *btnldzlup, *btnldlsdataupcx, *btnldlsup;
    QLabel* lab_dataup;

  private:
    struct Page {
        grid::QrnGrid* grid = nullptr;
        QStandardItemModel* model = nullptr;
        db::ResultSet rows;
        QString sorted;  // the field the grid is sorted by, empty when unsorted
    };
    QWidget* buildPage(Page& p, const char* grid, const char* cx, const char* up, QPushButton** cxOut,
                       QPushButton** upOut);
    QString olddh() const;
    QString receivingdh() const;
    // Lists rows of the older database on a page; none before an uploading unit exists.
    void list(Page& p, const QString& sql, const QVariantList& params);
    void clear(Page& p);
    void sortPage(Page& p, const QString& field);
    // The older database has its identity (read, or given to it now); else says why.
    bool sourceKnown();
    // The counts of an upload, and "上传完成" only when no listed row was skipped or refused.
    void uploaded(const QString& page, const UploadCounts& n);
    Page yhzl_, ldzl_, ldls_;
};

}  // namespace qrn::client
