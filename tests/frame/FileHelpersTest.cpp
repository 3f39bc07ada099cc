#include "frame/core/Cp1252.h"
#include "frame/core/FileHelpers.h"

#include "support/ErrorMatchers.h"
#include "support/FullDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
