#pragma once
// A full disk for the files the program writes while it runs (frame/core/FileHelpers.h newWriteFile): each file takes
// so many bytes and then fails as a full disk does. The write that crosses the limit is cut short; every later
// write fails.
#include "frame/core/FileHelpers.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace qmtest {

class FullDiskFile : public QFile {
public:
    FullDiskFile(const QString& path, qint64 room) : QFile(path), room_(room) {}

protected:
    qint64 writeData(const char* data, qint64 len) override {
        if (room_ <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 taken = QFile::writeData(data, std::min(len, room_));
        if (taken > 0) room_ -= taken;
        return taken;
    }

private:
    qint64 room_;
};

// A file that calls `act` with the size of the first write that reaches it, before it takes the bytes: a test acts
// (presses Cancel, say) at a point of the writing it controls, in every build.
class FileThatActsOnItsFirstWrite : public QFile {
public:
    FileThatActsOnItsFirstWrite(const QString& path, std::function<void(qint64)> act)
        : QFile(path), act_(std::move(act)) {}

protected:
    qint64 writeData(const char* data, qint64 len) override {
        if (act_) std::exchange(act_, nullptr)(len);
        return QFile::writeData(data, len);
    }

private:
    std::function<void(qint64)> act_;
};

// While it lives, every file made through newWriteFile takes `room` bytes.
class FullDisk {
public:
    explicit FullDisk(qint64 room)
        : previous_(qm::setWriteFileMaker(
              [room](const QString& path) { return std::make_unique<FullDiskFile>(path, room); })) {}
    ~FullDisk() { qm::setWriteFileMaker(std::move(previous_)); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    qm::WriteFileMaker previous_;
};

}  // namespace qmtest
