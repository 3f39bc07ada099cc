#include "frame/core/Cp1252.h"
#include "frame/core/FileHelpers.h"
#include "frame/core/Language.h"
#include "frame/core/QmError.h"

#include "support/ErrorMatchers.h"
#include "support/FileBytes.h"
#include "support/FullDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

using namespace qm;
using qmtest::raisedBy;

class FileHelpers : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(FileHelpers, BinaryTextRoundTripsEveryByte) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    const QString file = path("data.bin");
    WriteBinaryFile(file, fromCp1252(all));
    EXPECT_EQ(QFileInfo(file).size(), 256);
    EXPECT_EQ(FileText(file), fromCp1252(all));

    WriteBinaryFile(file, QStringLiteral("short"));  // replaces, no length prefix
    EXPECT_EQ(FileText(file), "short");
}

TEST_F(FileHelpers, MissingFileReadsEmptyAndIsNotCreated) {
    const QString file = path("missing.txt");
    EXPECT_EQ(FileText(file), "");
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(FileHelpers, FailuresCarryTheProcedureName) {
    const auto e = raisedBy([&] { FileText(dir.path()); });  // a folder is not a file
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->source().startsWith("FileText.")) << e->source().toStdString();
    EXPECT_TRUE(raisedBy([&] { WriteBinaryFile(path("no/such/folder/x.bin"), "x"); }).has_value());
}

// A full disk: at the first byte, part way, or (a real device) only when the buffered bytes are flushed.
TEST_F(FileHelpers, AWriteThatDoesNotAllReachTheDiskRaises) {
    for (const qint64 room : {0, 3}) {
        SCOPED_TRACE(room);
        const qmtest::FullDisk disk(room);
        const auto e = raisedBy([&] { WriteBinaryFile(path("full.bin"), QStringLiteral("more than three")); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->number(), 75);
        EXPECT_TRUE(e->description().contains(path("full.bin"))) << e->description().toStdString();
    }
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        EXPECT_TRUE(raisedBy([&] { WriteBinaryFile(QStringLiteral("/dev/full"), QStringLiteral("x")); }).has_value());
    }
}

TEST_F(FileHelpers, IsFolder) {
    EXPECT_TRUE(IsFolder(dir.path()));
    WriteBinaryFile(path("f"), "x");
    EXPECT_FALSE(IsFolder(path("f")));
    EXPECT_FALSE(IsFolder(path("nothing")));
    EXPECT_FALSE(IsFolder(QString()));
    EXPECT_FALSE(IsFolder(QString("bad") + QChar(0) + "name"));
}

// The writer of files that replace or extend an earlier one: the new content takes the target's place whole, or the
// target keeps every byte it held (a new target is not there), whether the writing is dropped or the disk fills at
// the first byte or part way; the error names the target and says what became of it; nothing is left beside it.
TEST_F(FileHelpers, AWholeFileWriterLeavesTheTargetWholeOrUntouched) {
    using Mode = WholeFileWriter::Mode;
    const QByteArray earlier("earlier content\r\n");
    const QByteArray added("new lines\r\n");
    enum class End { Commit, Discard, DiskFullAtOnce, DiskFullPartWay };
    for (const Mode mode : {Mode::Replace, Mode::Extend}) {
        for (const bool existed : {false, true}) {
            for (const End end : {End::Commit, End::Discard, End::DiskFullAtOnce, End::DiskFullPartWay}) {
                SCOPED_TRACE(testing::Message() << "extend " << (mode == Mode::Extend) << ", existed " << existed
                                                << ", end " << int(end));
                const QString target = path("target.txt");
                QFile::remove(target);
                if (existed) qmtest::writeFileBytes(target, earlier);
                std::optional<qmtest::FullDisk> disk;
                if (end == End::DiskFullAtOnce) disk.emplace(0);
                if (end == End::DiskFullPartWay) disk.emplace(5);
                const auto e = raisedBy([&] {
                    WholeFileWriter file(target, mode);
                    file.write(added);
                    if (end == End::Discard) return file.discard();
                    file.commit();
                });
                disk.reset();
                const QByteArray expected = end != End::Commit ? earlier
                                            : mode == Mode::Extend && existed ? earlier + added
                                                                              : added;
                if (end == End::Commit || existed) {
                    EXPECT_EQ(qmtest::readFileBytes(target), expected);
                } else {
                    EXPECT_FALSE(QFile::exists(target));
                }
                EXPECT_EQ(e.has_value(), end == End::DiskFullAtOnce || end == End::DiskFullPartWay);
                if (e) {
                    EXPECT_EQ(e->number(), 75);
                    EXPECT_TRUE(e->description().startsWith(QStringLiteral("Path/File access error: ") + target))
                        << e->description();
                    EXPECT_TRUE(e->description().endsWith(
                        LoadResString(existed ? 3110 : 3111).replace(QStringLiteral("%%"), target)))
                        << e->description();
                }
                EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                          existed || end == End::Commit ? QStringList{QStringLiteral("target.txt")} : QStringList{});
            }
        }
    }
}

// A replaced file keeps its permissions; a link keeps pointing at the file, which takes the new content; a failure
// that is not the writer's own gets the sentence about the target too.
TEST_F(FileHelpers, AWholeFileWriterKeepsPermissionsAndLinks) {
    const QString target = path("private.txt");
    qmtest::writeFileBytes(target, "old");
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    const QFile::Permissions ownerOnly = QFile::permissions(target);
    WriteBinaryFile(target, QStringLiteral("new"));
    EXPECT_EQ(QFile::permissions(target), ownerOnly);

    const QString link = path("link.txt");
    ASSERT_TRUE(QFile::link(target, link));
    WriteBinaryFile(link, QStringLiteral("through the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(qmtest::readFileBytes(target), "through the link");

    WholeFileWriter file(target);
    file.write("part");
    const QmError other(err::errNoResponse, QStringLiteral("no reply"), QStringLiteral("dump"));
    const QmError failed = file.failed(other);
    EXPECT_EQ(failed.number(), other.number());
    EXPECT_EQ(failed.description(),
              QStringLiteral("no reply\r\n\r\n") + LoadResString(3110).replace(QStringLiteral("%%"), target));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(qmtest::readFileBytes(target), "through the link");
}
