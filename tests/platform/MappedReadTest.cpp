// Reading a file's mapped pages while another program cuts the file short: the read ends where a page had gone
// and says so, an error of the read passes through, a nested read ends only itself, and the process goes on.
#include "platform/MappedRead.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

using namespace qm;

namespace {

constexpr qint64 kFileBytes = 1 << 20;
constexpr qint64 kKeptBytes = 4096;

// A file of 1 MiB mapped whole; cutShort() leaves its first page.
class MappedFile {
public:
    MappedFile() : file_(dir_.filePath(QStringLiteral("mapped.bin"))) {
        if (!file_.open(QIODevice::ReadWrite) || file_.write(QByteArray(kFileBytes, 'x')) != kFileBytes) return;
        file_.flush();
        bytes_ = file_.map(0, kFileBytes);
    }
    ~MappedFile() {
        if (bytes_) file_.unmap(bytes_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool mapped() const { return bytes_ != nullptr; }
    void cutShort() { file_.resize(kKeptBytes); }
    // Reads the byte at `offset` from the mapping itself.
    char at(qint64 offset) const { return static_cast<const volatile char*>(static_cast<const void*>(bytes_))[offset]; }

private:
    QTemporaryDir dir_;
    QFile file_;
    uchar* bytes_ = nullptr;
};

TEST(MappedRead, AReadEndsWhereAPageHadGoneAndSaysSoAndTheNextReadRunsAsEver) {
    MappedFile file;
    ASSERT_TRUE(file.mapped());
    int reached = 0;
    EXPECT_TRUE(readMappedRange([&] {
        if (file.at(0) == 'x' && file.at(kFileBytes / 2) == 'x') reached = 1;
    }));
    EXPECT_EQ(reached, 1);

    EXPECT_FALSE(readMappedRange([&] {
        file.cutShort();
        if (file.at(kFileBytes / 2) == 'x') reached = 2;
        reached = 3;
    }));
    EXPECT_EQ(reached, 1) << "nothing after the faulting read ran";

    EXPECT_TRUE(readMappedRange([&] { reached = file.at(kKeptBytes - 1) == 'x' ? 4 : 5; }));
    EXPECT_EQ(reached, 4);
    EXPECT_FALSE(readMappedRange([&] { reached = file.at(kFileBytes - 1); }));
    EXPECT_EQ(reached, 4);
}

TEST(MappedRead, AnErrorPassesThroughAndANestedReadEndsOnlyItself) {
    MappedFile file;
    ASSERT_TRUE(file.mapped());
    EXPECT_THROW(readMappedRange([] { throw std::runtime_error("failed"); }), std::runtime_error);

    file.cutShort();
    bool innerEnded = false;
    bool outsideEnded = false;
    bool outerWentOn = false;
    EXPECT_FALSE(readMappedRange([&] {
        innerEnded = !readMappedRange([&] { (void)file.at(kFileBytes / 2); });
        {
            // Code that reads no mapping may still run a mapped read of its own.
            const OutsideMappedRead windowLayer;
            outsideEnded = !readMappedRange([&] { (void)file.at(kFileBytes / 2); });
        }
        outerWentOn = true;
        (void)file.at(kFileBytes - 1);  // the outer read is caught again
    }));
    EXPECT_TRUE(innerEnded);
    EXPECT_TRUE(outsideEnded);
    EXPECT_TRUE(outerWentOn);
}

}  // namespace
