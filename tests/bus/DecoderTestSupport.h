#pragma once
// Runs one command case of the message decoder the way the decoder does (trimmed unless the case says not),
// under the English (United States) locale the expected texts are written for.
#include "bus/Decoder.h"
#include "bus/DecoderCases.h"
#include "frame/core/ByteText.h"
#include "frame/core/QmError.h"
#include "support/ProgramStateGuard.h"
#include "support/Frames.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace qmtest {

// The text of command `cmd` for the data given as hex text; errors of the case pass through.
inline QString decodeCase(quint8 cmd, const char* dataHex, quint8 sender = 0x68, quint8 receiver = 0x18,
                          bool k1200Open = false) {
    const qm::decoder::Case* c = qm::decoder::findCase(cmd);
    if (!c) {
        ADD_FAILURE() << "no case for command " << int(cmd);
        return {};
    }
    const QByteArray data = qm::HexToBytes(QString::fromLatin1(dataHex));
    return qm::decoder::applyCase(c, {sender, receiver, cmd, data, k1200Open});
}

// One row of a case table: command, data as hex text, expected text (UTF-8), and what the case may look at
// besides the data.
struct DecodeRow {
    quint8 cmd;
    const char* dataHex;
    const char* expected;
    quint8 sender = 0x68;
    bool k1200FormOpen = false;
};

// One row of a failure table: the case raises `error` for these data.
struct FailRow {
    quint8 cmd;
    const char* dataHex;
    qint32 error = 9;
};

inline void expectRows(std::initializer_list<DecodeRow> rows) {
    for (const DecodeRow& r : rows) {
        EXPECT_EQ(decodeCase(r.cmd, r.dataHex, r.sender, 0x18, r.k1200FormOpen), QString::fromUtf8(r.expected))
            << "command " << std::hex << int(r.cmd) << " data " << r.dataHex;
    }
}

inline void expectFailures(std::initializer_list<FailRow> rows) {
    for (const FailRow& r : rows) {
        try {
            const QString text = decodeCase(r.cmd, r.dataHex);
            ADD_FAILURE() << "command " << std::hex << int(r.cmd) << " data " << r.dataHex << " gave "
                          << text.toStdString() << " instead of error " << std::dec << r.error;
        } catch (const qm::QmError& e) {
            EXPECT_EQ(e.number(), r.error) << "command " << std::hex << int(r.cmd) << " data " << r.dataHex;
        }
    }
}

}  // namespace qmtest
