#include "viewer/CaptureReplay.h"

#include "bus/NumberFormat.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/FileHelpers.h"
#include "frame/core/Language.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/LogSink.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "frame/widgets/MainWindowHost.h"
#include "link/LinkEngine.h"
#include "viewer/FileProgress.h"
#include "viewer/FileViewer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <memory>

namespace qm {

namespace {

constexpr int kTextNotHex = 3064;

qint64 chunkSize() { return keys::AppBINfileReadChunkSize.read(); }

// The capture as a device to read chunks from: the file itself, or the bytes of a hex text file.
std::unique_ptr<QIODevice> openCapture(const QString& path, bool hexText) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) raiseFileError(*file);
    if (!hexText) return file;

    auto buffer = std::make_unique<QBuffer>();
    const QByteArray text = file->readAll();
    if (file->error() != QFileDevice::NoError) raiseFileError(*file);
    if (!HexPairsToBytes(fromCp1252(text), buffer->buffer()))
        raiseError(err::TypeMismatch,
                   LoadResString(kTextNotHex).replace(QLatin1String("%%"), QDir::toNativeSeparators(path)));
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

void replay(LinkEngine& link, const QString& binFilename) {
    const QString extension = QFileInfo(binFilename).suffix().toUpper();
    const LinkEngine::SimulationForReplay simulation(link);

    FileReadProgress progress(binFilename, u"%  ", mainWindow());
    const std::unique_ptr<QIODevice> capture =
        openCapture(binFilename, binFilename.right(4).compare(QLatin1String(".HEX"), Qt::CaseInsensitive) == 0);
    WriteLogFile(QStringLiteral("! Binary data read from:  ") + binFilename);
    const qint64 chunk = chunkSize();
    const qint64 size = capture->size();
    progress.start(size);

    // The live view takes the frames between two turns of events together; it shows each one all the same.
    LiveBatch liveBatch(liveDataViewer());
    progress.setBeforeEvents([&] { liveBatch.flush(); });

    link.setReplayReading(true);
    auto stopReading = qScopeGuard([&] { link.setReplayReading(false); });

    const qint64 framesAtStart = link.framesCut();
    qint64 position = 0;
    bool stopped = false;
    while (position < size) {
        const QByteArray bytes = capture->read(std::min(chunk, size - position));
        if (bytes.isEmpty()) {  // the file shrank or could not be read
            if (auto* file = qobject_cast<QFile*>(capture.get())) raiseFileError(*file);
            break;
        }
        position += bytes.size();
        progress.advance(position, link.framesCut() - framesAtStart);
        verboseTrace([&] { return QStringLiteral("! Read %1 bytes from %2 file").arg(bytes.size()).arg(extension); });
        link.dataBufferUpdaterFromFile(bytes);
        if ((stopped = progress.cancelled())) break;
    }
    // No more bytes follow: a frame the file ends in the middle of never completes.
    stopReading.dismiss();
    link.setReplayReading(false);
    link.resolveDataBuffer();
    liveBatch.flush();
    // The log of a stopped replay must not pass for the whole capture: its last line says where it stopped.
    if (stopped) {
        const auto bytes = [](qint64 n) { return formatNumber(double(n), u"#,###,###,##0"); };
        WriteLogFile(QStringLiteral("! Replay stopped by the user: %1 of %2 bytes read, frames cut: %3")
                         .arg(bytes(position), bytes(size))
                         .arg(link.framesCut() - framesAtStart));
    }
}

}  // namespace

void readBinFile(LinkEngine& link, const QString& binFilename) {
    if (!link.IsProcessingComReceiveEvent) {
        chain(u"readBinFile", [&] { replay(link, binFilename); });
        return;
    }
    // A received frame is being dispatched (a window let events run inside it): its chunks would find the receive
    // path busy. The replay starts once the dispatch has ended, and shows its own failure then.
    WriteLogFile(QStringLiteral("! Replay of ") + binFilename + QStringLiteral(" waits for the frame being handled"));
    link.afterReceiveHandling([&link, binFilename] {
        try {
            chain(u"readBinFile", [&] { replay(link, binFilename); });
        } catch (const QmError& e) {
            ShowErrorMsg(nullptr, e, app::AppTitle, u"openFile", QStringLiteral("\r\n\r\n") + binFilename);
        }
    });
}

}  // namespace qm
