#pragma once
// A coding device described once: its address, the canned replies of its requests, the reads of its coding blocks, its
// coding map, the area that writes a block back, and its write rule. Read and Code both run from it: Read asks
// the blocks and the window shows them through the map; Code asks them afresh, writes the controls the rule takes
// over them through the same map, and writes every block back through the coding job, which reads it back. So a
// Read followed by a Code with no change writes back exactly the bytes read. Widget-free.
#include "bus/BusRequester.h"
#include "bus/CodingData.h"
#include "coding/CodingJob.h"
#include "coding/CodingMap.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace qm::coding {

// The canned replies of a device's requests: its identity, and its blocks by their place (none: the request's own).
struct CannedDevice {
    QString identity;
    std::map<int, QString> blocks;
};

// One read of a coding block.
struct BlockRead {
    int block = 0;       // its place among the device's blocks
    BusRequest request;  // with its reply's shape; the canned reply comes from the device
    // The block a reply holds, after its check (CheckResponse); raises for a reply that is no such block. None:
    // the bytes after the status byte, without the checksum.
    std::function<QByteArray(const QByteArray& reply)> data;
    QString errorSource;  // put (with a full stop) in front of the source of an error of the read
};

// Which command a device's reads serve.
enum class CodingPass { Read, Code };

struct CodingDevice {
    quint8 address = 0;
    // The canned replies of Read's and of Code's requests, which may be those of two devices of the kind. In
    // simulation mode they answer only what the simulated car has no answer for: the car answers its devices'
    // identity requests and the reads and writes of the coding memories it holds, alike for Read and Code. A
    // requester that answers every request with its canned reply (the tests' recording one) gives them all.
    CannedDevice readCanned;
    CannedDevice codeCanned;
    // The block reads of a device of coding index `ci`; raises for a coding index that cannot be coded.
    std::function<std::vector<BlockRead>(int ci)> reads;
    // The map of coding index `ci`.
    std::function<const CodingMapTable&(int ci)> map;
    WriteRule writeRule = WriteRule::TouchedControls;
    // Refuses (refuseCoding) or raises when the blocks Code read cannot be coded; before anything is written.
    std::function<void(int ci, const CodingBlocks& fresh)> checkFresh;
    // The area that writes block `block` back with `data`: its command, the bytes in front of the data, its
    // read-back and the judgement of the device's replies.
    std::function<CodingArea(int block, const QByteArray& data)> area;
    // The areas Code writes, in their order, when they are not one per block read (a unit that reads one block
    // before the writes and writes each of its values on its own): from the blocks composed and those Code read.
    // Takes the place of `area`.
    std::function<std::vector<CodingArea>(int ci, const CodingBlocks& written, const CodingBlocks& fresh)> areas;

    // Devices read at offsets of their coding memory, where more of the identity than the coding index decides
    // what is read (the GT reads its numbers by its kind) and Code reads other lengths than Read. When set, it
    // takes the place of `reads` for both.
    std::function<std::vector<BlockRead>(const DeviceIdentity& identity, CodingPass pass)> readsAt;
    // The steps after every area has been written and verified (the GT: the navigation computer's restart).
    std::function<std::vector<CodingStep>()> after;
};

// The block a reply holds by the read's rule.
QByteArray blockOfReply(const BlockRead& read, const QByteArray& reply);

// Read: every block of a device of coding index `ci`, from `canned` in simulation mode. Every block is asked and
// checked before one is returned: the first read that fails raises. `stopped`, asked before each read, ends the
// reads early (a window closed meanwhile asks nothing more).
CodingBlocks readCodingBlocks(BusRequester& link, const CodingDevice& device, int ci, const CannedDevice& canned,
                              const std::function<bool()>& stopped = {});
// Read of a device read at offsets (`readsAt`): every block its identity gives, asked and checked as above.
CodingBlocks readCodingBlocks(BusRequester& link, const CodingDevice& device, const DeviceIdentity& identity,
                              const CannedDevice& canned);

// One Code of a device through the coding job. Its plan asks the identity and the blocks afresh, then writes the
// panel's controls over them by the device's rule and every block back. The window adds its own checks, texts and
// callbacks to the plan; the run must outlive the job.
class DeviceCoding {
public:
    // `panel`: the controls as they stand when Code starts.
    DeviceCoding(const CodingDevice& device, ControlPanel panel);
    // The blocks to write, made by the window from the blocks Code read (fields the map does not hold: texts).
    using Compose = std::function<CodingBlocks(int ci, const CodingBlocks& fresh)>;
    DeviceCoding(const CodingDevice& device, Compose compose);

    CodingJobPlan plan();

    // The device's coding index, once its identity is known.
    int ci() const { return ci_; }
    // The blocks as read just before the writes, and as written.
    const CodingBlocks& fresh() const { return fresh_; }
    const CodingBlocks& written() const { return written_; }

private:
    std::vector<CodingStep> readSteps(const DeviceIdentity& identity);
    CodingSnapshot snapshot();

    const CodingDevice& device_;
    const ControlPanel panel_;
    const Compose compose_;
    int ci_ = 0;
    std::vector<int> blocks_;  // the blocks read, in their order
    CodingBlocks fresh_;
    CodingBlocks written_;
};

}  // namespace qm::coding
