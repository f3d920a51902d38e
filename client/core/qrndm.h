#pragma once
// The client data module: the one connection `midas` to the application server and the client
// datasets through which every form reads and writes, each bound to its provider, with the
// design filters of the session lists and the lookup fields of the transaction list.
#include <QObject>
#include <QString>

#include "clientdataset.h"
#include "midas.h"
#include "qrndm_datasets.h"

namespace qrn::client {

class Tfrmqrndm : public QObject {
    Q_OBJECT
  public:
    // server: where the datasets go; by default the module's own connection midas.
    explicit Tfrmqrndm(QObject* parent = nullptr, AppServer* server = nullptr);
    ~Tfrmqrndm() override;

    Midas midas;

#define QRN_DATASET_MEMBER(name, provider, packet) ClientDataSet name;
    QRN_DATASETS(QRN_DATASET_MEMBER)
#undef QRN_DATASET_MEMBER

    // The dataset of that name, or nullptr.
    ClientDataSet* dataset(const QString& name);
    // Every dataset in the order of the module.
    QList<ClientDataSet*> datasets();
    // The server the datasets talk to (midas unless the module was given another).
    AppServer& server() { return *server_; }

  private:
    void setDesignFilters();
    void setLookupFields();
    AppServer* server_;
};

// The filter of the delivery-staff lists; with unitOnly the staff of unit dh only, without the
// kind 送货员.
QString ssyFilter(bool unitOnly, const QString& dh);
// The filter of the other-kinds list (its return kinds of category JYLX included).
QString jylxqtFilter();

}  // namespace qrn::client
