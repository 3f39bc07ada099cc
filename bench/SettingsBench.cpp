// A settings read as the live view and the replay make it for every record, through its typed key: one key among
// 200, present (stored in another case than the key's) or absent.
#include "BenchSupport.h"

#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

constexpr int kOtherKeys = 200;

void fillStore() {
    for (int n = 0; n < kOtherKeys; ++n) qm::SaveSetting(QStringLiteral("AppWindowBoundsWindow%1").arg(n), "1,2,3,4,0");
    qm::SaveSetting(QStringLiteral("commaxlivedatarecords"), QStringLiteral("5000"));
}

// Argument 1: the key is absent, so the default is read.
void BM_ReadSetting(benchmark::State& state) {
    const bool absent = state.range(0) != 0;
    const qm::keys::NumberSetting& key = absent ? qm::keys::AppBINfileReadChunkSize : qm::keys::ComMaxLiveDataRecords;
    const qint64 expected = absent ? 128 : 5000;
    for (auto _ : state) {
        const qint64 value = key.read();
        if (value != expected) {
            qmbench::expectCount(state, "value read", value, expected);
            break;
        }
    }
    state.counters["us_per_read"] =
        benchmark::Counter(double(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadSetting)->ArgName("absent")->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir scratch;
    if (!scratch.isValid()) return 1;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, scratch.path());
    fillStore();
    return qmbench::runBenchmarks(argc, argv);
}
