#pragma once
// Code > Save raw coding data: the identity and every coding block (diagnostic read 08) of one device, or of
// every device that answers, into text files. Read-only toward the car.
#include "bus/BusRequester.h"
#include "bus/CodingData.h"
#include "bus/Identity.h"
#include "frame/core/JobProgress.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace qm {

// How the reading of one device's blocks ended.
struct CodingBlockRead {
    CodingBlocks blocks;     // by block number; no block stored at all: empty
    quint8 lastStatus = 0;   // status byte of the latest block reply (0: none came)
    int lastBlock = -1;      // the block asked last
    bool noReply = false;    // a block request went unanswered: the data may be incomplete
    bool busyTooLong = false;  // five busy replies for one block: the data may be incomplete
    bool cancelled = false;  // the user stopped the job
};

// Reads the blocks of `address` from block 0: an acknowledged block with data is stored, one without counts as
// empty; busy is asked again after 50 ms (five attempts); any other status or no reply ends the reading, and so
// do ten empty blocks in a row and the progress's Cancel.
CodingBlockRead readCodingBlocks(BusRequester& link, JobProgress& progress, quint8 address);

// The canned reply of a request in simulation mode: `kind` 0 the identity, 1 a block request. A blank: none.
QString GetSimulatedCodingReply(int kind, quint8 address, int block);

// The file name for one device's data, every part taken from the device made safe for a file name.
QString codingDataFileName(const DeviceIdentity& identity, const QDateTime& at);
// `name` inside `folder`; empty when the joined path would leave the folder.
QString pathInFolder(const QString& folder, const QString& name);

// Appends one coding-data file: header, identity and block lines, CR LF line ends, 8-bit text. The lines reach the
// file all together or not at all: a failure raises a file error and leaves an existing file as it was.
void WriteCodingDataFile(const QString& path, const QString& vehicleVin, const DeviceIdentity& identity,
                         const CodingBlocks& blocks);

// The job: asks for the device (host's picker, all devices offered), reads and writes as above with `progress`.
// `menuCaption` is the Code menu item's caption (the progress window's caption and the error box's title). One
// device's file goes where the save dialog says; in all mode every file goes into the data folder. Reports its own
// errors and truncated reads; never raises.
void SaveRawCodingData(BusRequester& link, JobProgress& progress, const QString& menuCaption);

}  // namespace qm
