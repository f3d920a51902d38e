// The customer import of 数据转换 with 10,000 rows (QRN_BENCH_ROWS says otherwise): the file shown
// in the panel's grid (read and laid out), and the import through the panel's 开始 into a running
// system, for an .xlsx written by libxlsxwriter, an .xls written by xlwt (Debian's python3-xlwt;
// skipped without it) and a dBase table written by shapelib. BM_ImportAgain is a second import of
// a 12-row workbook whose every card the unit has.
// Run: QRN_BIN_DIR=build/bin build/bench/bench_import
// With the accessibility bridge on (under a display with an accessibility bus):
//   xvfb-run -a dbus-run-session -- sh -c '/usr/libexec/at-spi-bus-launcher --launch-immediately &
//     sleep 1; QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QRN_BIN_DIR=build/bin
//     build/bench/bench_import'
#include <benchmark/benchmark.h>
#include <shapefil.h>
#include <xlsxwriter.h>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <chrono>

#include "dataconvert.h"
#include "definevar.h"
#include "login.h"
#include "passwordstore.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "serverfixture.h"
#include "xtcs.h"

using namespace qrn::client;

namespace {

const int kRows =
    qEnvironmentVariableIntValue("QRN_BENCH_ROWS") > 0 ? qEnvironmentVariableIntValue("QRN_BENCH_ROWS") : 10000;
using Clock = std::chrono::steady_clock;

const char* const kHeader[] = {"glhh", "mc", "dz", "bz6", "dhhm1", "dhhm2", "dhhm3",
                               "dhhm4", "dhhm5", "bz1", "bz2", "bz3", "bz4", "bz5"};

QString cell(int r, int c) {
    switch (c) {
        case 0: return QString("K%1").arg(r, 6, 10, QChar('0'));
        case 1: return QString("客户%1").arg(r);
        case 2: return QString("城东区东街%1号").arg(r);
        case 4: return QString("139%1").arg(r, 8, 10, QChar('0'));
        case 9: return QStringLiteral("老客户");
        default: return {};
    }
}

void writeXlsx(const QString& path, int rows) {
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
    for (int c = 0; c < 14; ++c) worksheet_write_string(ws, 0, c, kHeader[c], nullptr);
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < 14; ++c)
            if (const QString v = cell(r, c); !v.isEmpty())
                worksheet_write_string(ws, r, c, v.toUtf8().constData(), nullptr);
    workbook_close(wb);
}

bool writeXls(const QString& path, int rows) {
    const QString script = QStringLiteral(
        "import sys, xlwt\n"
        "wb = xlwt.Workbook(encoding='utf-8'); ws = wb.add_sheet('Sheet1')\n"
        "for i, line in enumerate(sys.stdin.read().split('\\n')):\n"
        "    for c, v in enumerate(line.split('\\t')):\n"
        "        if v: ws.write(i, c, v)\n"
        "wb.save(sys.argv[1])\n");
    QString input;
    for (int c = 0; c < 14; ++c) input += QLatin1String(kHeader[c]) + (c < 13 ? "\t" : "");
    for (int r = 1; r <= rows; ++r) {
        input += '\n';
        for (int c = 0; c < 14; ++c) input += cell(r, c) + (c < 13 ? "\t" : "");
    }
    QProcess p;
    p.start("/usr/bin/python3", {"-c", script, path});
    if (!p.waitForStarted()) return false;
    p.write(input.toUtf8());
    p.closeWriteChannel();
    return p.waitForFinished(120000) && p.exitCode() == 0 && QFile::exists(path);
}

void writeDbf(const QString& path, int rows) {
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), "UTF-8");
    const int fields[] = {0, 1, 2, 4, 5, 9};
    const char* names[] = {"GLHH", "MC", "DZ", "DHHM1", "DHHM2", "BZ1"};
    for (const char* n : names) DBFAddField(h, n, FTString, 60, 0);
    for (int r = 0; r < rows; ++r)
        for (int f = 0; f < 6; ++f)
            DBFWriteStringAttribute(h, r, f, cell(r + 1, fields[f]).toUtf8().constData());
    DBFClose(h);
}

// A logged-in 数据转换 panel over a running system, and the three files.
struct Panel {
    Panel() {
        if (!sys.problem().isEmpty()) {
            fprintf(stderr, "%s\n", qPrintable(sys.problem()));
            std::abort();
        }
        appdir = dir.path();
        qputenv("XDG_CONFIG_HOME", (dir.path() + "config").toUtf8());
        setSecretStoreEnabled(false);
        qputenv("QRN_PORT", QByteArray::number(sys.port()));
        dm = std::make_unique<Tfrmqrndm>();
        frmqrndm = dm.get();
        connecthost("127.0.0.1");
        loginuser("ADMIN", qrn::test::ServerFixture::kAdminPassword);
        initsession("init");
        writeXlsx(dir.file("big.xlsx"), kRows);
        haveXls = writeXls(dir.file("big.xls"), kRows);
        writeDbf(dir.file("big.dbf"), kRows);
        writeXlsx(dir.file("small.xlsx"), 12);
        pstr_bbdm.BBDM = "dataconvert";
        form = std::make_unique<Tfrmxtcs>();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) std::abort();
    }
    qrn::test::ServerFixture sys{qrn::db::Engine::SQLite};
    qrn::test::TempDir dir;
    std::unique_ptr<Tfrmqrndm> dm;
    std::unique_ptr<Tfrmxtcs> form;
    bool haveXls = false;
};

std::unique_ptr<Panel> thePanel;
Panel& panel() {
    if (!thePanel) thePanel = std::make_unique<Panel>();
    return *thePanel;
}

const char* fileOf(int kind) { return kind == 0 ? "big.xlsx" : kind == 1 ? "big.xls" : "big.dbf"; }
int formatOf(int kind) { return kind == 2 ? int(ImportFormat::Dbf) : int(ImportFormat::Workbook); }

// Read the file and show it in the grid, the view laid out and painted once.
void BM_Show(benchmark::State& state) {
    Panel& p = panel();
    const int kind = int(state.range(0));
    if (kind == 1 && !p.haveXls) return state.SkipWithError("python3-xlwt is not installed");
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        p.form->showConvertFile(p.dir.file(fileOf(kind)), formatOf(kind));
        p.form->DBG_dataconvert->viewport()->repaint();
        QCoreApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (p.form->DBG_dataconvert->model()->rowCount() != kRows) return state.SkipWithError("rows missing");
    }
    state.counters["a11y"] = QAccessible::isActive() ? 1 : 0;
}

// The import through 开始 into a unit of its own each time, so that no row is skipped.
void BM_Import(benchmark::State& state) {
    Panel& p = panel();
    const int kind = int(state.range(0));
    if (kind == 1 && !p.haveXls) return state.SkipWithError("python3-xlwt is not installed");
    p.form->showConvertFile(p.dir.file(fileOf(kind)), formatOf(kind));
    QRadioButton* rb = kind == 2 ? p.form->rb_dbf : p.form->rb_xls;
    rb->setChecked(true);
    static int unit = 10;
    for (auto _ : state) {
        p.form->edit_dh->setText(QString::number(++unit));
        p.form->DBG_dataconvert->setCurrentIndex(p.form->DBG_dataconvert->model()->index(0, 0));
        const Clock::time_point start = Clock::now();
        p.form->BitBtn10Click();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!p.form->lab_dataconvert->text().startsWith(QString("插入 %1,").arg(kRows)))
            return state.SkipWithError(qPrintable(p.form->lab_dataconvert->text()));
    }
    state.counters["a11y"] = QAccessible::isActive() ? 1 : 0;
}

// A 12-row workbook imported a second time: every card is the unit's already.
void BM_ImportAgain(benchmark::State& state) {
    Panel& p = panel();
    p.form->showConvertFile(p.dir.file("small.xlsx"), int(ImportFormat::Workbook));
    p.form->rb_xls->setChecked(true);
    p.form->edit_dh->setText("99");
    p.form->BitBtn10Click();
    for (auto _ : state) {
        p.form->DBG_dataconvert->setCurrentIndex(p.form->DBG_dataconvert->model()->index(0, 0));
        const Clock::time_point start = Clock::now();
        p.form->BitBtn10Click();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (p.form->lab_dataconvert->text() != "插入 0, 跳过 12, 失败 0")
            return state.SkipWithError(qPrintable(p.form->lab_dataconvert->text()));
    }
}

void once(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime()->DenseRange(0, 2);
}
BENCHMARK(BM_Show)->Apply(once);
BENCHMARK(BM_Import)->Apply(once);
BENCHMARK(BM_ImportAgain)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    thePanel.reset();
    return 0;
}
