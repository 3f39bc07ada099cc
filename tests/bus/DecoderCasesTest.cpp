// The registry of command cases, and properties every case must have whatever the data.
#include "DecoderTestSupport.h"

#include "bus/DecoderCases.h"
#include "frame/QmError.h"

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

// Garbage of every length up to the longest frame either decodes or raises an error of the program; under the
// sanitizers this also proves that no case reads outside its data.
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
                        (void)c.decode({0x68, 0x18, c.command, data});
                    } catch (const qm::QmError&) {
                    }
                }
}
