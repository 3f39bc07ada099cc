// The registry of command cases, and properties every case must have whatever the data.
#include "DecoderTestSupport.h"

#include "bus/DecoderCases.h"
#include "frame/core/QmError.h"
#include "support/TestData.h"

#include <exception>
#include <random>
#include <set>

using namespace qm::decoder;

TEST(DecoderCases, EachCommandHasOneCaseAndFindsIt) {
    std::set<int> seen;
    for (std::span<const Case> group : allGroups())
        for (const Case& c : group) {
            EXPECT_TRUE(seen.insert(c.command).second) << "two cases for command " << int(c.command);
            EXPECT_EQ(findCase(c.command), &c);
        }
    for (int cmd = 0; cmd < 256; ++cmd) {
        if (!seen.count(cmd)) {
            EXPECT_EQ(findCase(quint8(cmd)), nullptr) << cmd;
        }
    }
}

// Garbage of every length up to the longest frame either decodes or raises an error of the program; any other
// exception fails with the command and length. Under the sanitizers this also proves that no case reads outside
// its data.
using DecoderCasesAnyData = qmtest::EnglishUsLocale;

TEST_F(DecoderCasesAnyData, DecodesOrRaisesAProgramError) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::span<const Case> group : allGroups())
        for (const Case& c : group)
            for (int length = 0; length <= 54; ++length)
                for (int round = 0; round < 8; ++round) {
                    QByteArray data(length, Qt::Uninitialized);
                    for (char& b : data) b = char(round == 0 ? 0x00 : round == 1 ? 0xFF : byte(random));
                    try {
                        (void)applyCase(&c, {0x68, 0x18, c.command, data});
                    } catch (const qm::QmError&) {
                        // the program's own error: allowed
                    } catch (const std::exception& e) {
                        FAIL() << "command " << int(c.command) << ", " << length << " bytes: " << e.what();
                    } catch (...) {
                        FAIL() << "command " << int(c.command) << ", " << length << " bytes: unknown exception";
                    }
                }
}

// Real traffic decodes without a single error.
TEST_F(DecoderCasesAnyData, EveryFrameOfTheCapturesDecodes) {
    for (const char* file : {"ibus/BMW_IBUS_1.bin", "ibus/BMW_IBUS_3.bin"}) {
        const QByteArray bytes = qmtest::readTestData(QString::fromLatin1(file));
        ASSERT_FALSE(bytes.isEmpty()) << file;
        int decoded = 0;
        for (qsizetype pos = 0; pos + 5 <= bytes.size();) {
            const int total = quint8(bytes[pos + 1]) + 2;
            const QByteArray frame = bytes.mid(pos, total);
            pos += total;
            const quint8 sender = quint8(frame[0]), receiver = quint8(frame[2]), cmd = quint8(frame[3]);
            const Case* c = findCase(cmd);
            if (!c || sender == 0x3F || receiver == 0x3F) continue;
            const QByteArray data = frame.mid(4, frame.size() - 5);
            try {
                (void)applyCase(c, {sender, receiver, cmd, data});
                ++decoded;
            } catch (const qm::QmError& e) {
                ADD_FAILURE() << file << ": " << frame.toHex(' ').toStdString() << " raised " << e.what();
            }
        }
        EXPECT_GT(decoded, 100) << file;
    }
}
