/*
 * Reads a device's coding blocks and prepares the steps that write them back. For a plain read,
 * the blocks are requested one after another and returned by block number. For a coding, plan()
 * hands the job two callbacks that share the object's state: readSteps runs first and its steps
 * fill fresh_ as the replies arrive, then snapshot derives written_ from fresh_ and turns it into
 * the areas to write.
 */
#include "coding/CodingDevice.h"

#include "bus/Identity.h"
#include "bus/Reply.h"
#include "frame/core/QmError.h"

#include <utility>

namespace qm::coding {

namespace {
// The read as asked of a device that answers from `canned` in simulation mode.
BusRequest cannedRequest(const BlockRead& read, const CannedDevice& canned) {
    BusRequest request = read.request;
    if (const auto found = canned.blocks.find(read.block); found != canned.blocks.end())
        request.simulatedReply = found->second;
    return request;
}

// Grows the list as needed, so blocks may arrive in any order: block 2 put into an empty list
// makes three places, with 0 and 1 left without data.
void putBlock(CodingBlocks& blocks, int block, const QByteArray& data) {
    if (blocks.size() <= block) blocks.resize(block + 1);
    blocks[block] = data;
}
}  // namespace

QByteArray blockOfReply(const BlockRead& read, const QByteArray& reply) {
    CheckResponse(reply);
    if (read.data) return read.data(reply);
    // Cuts off the four leading bytes and the checksum: a reply of 8 bytes yields bytes 4 to 6,
    // one of 5 yields nothing.
    return reply.size() > 5 ? reply.mid(4, reply.size() - 5) : QByteArray();
}

namespace {
CodingBlocks readBlocks(BusRequester& link, const std::vector<BlockRead>& reads, const CannedDevice& canned,
                        const std::function<bool()>& stopped) {
    CodingBlocks blocks;
    for (const BlockRead& read : reads) {
        // The blocks read so far are still returned, so after a stop the list may lack blocks or
        // be empty.
        if (stopped && stopped()) break;
        const QByteArray data = withErrorSource(read.errorSource, [&] {
            return blockOfReply(read, link.request(cannedRequest(read, canned)));
        });
        putBlock(blocks, read.block, data);
    }
    return blocks;
}
}  // namespace

CodingBlocks readCodingBlocks(BusRequester& link, const CodingDevice& device, int ci, const CannedDevice& canned,
                              const std::function<bool()>& stopped) {
    return readBlocks(link, device.reads(ci), canned, stopped);
}

CodingBlocks readCodingBlocks(BusRequester& link, const CodingDevice& device, const DeviceIdentity& identity,
                              const CannedDevice& canned) {
    return readBlocks(link, device.readsAt(identity, CodingPass::Read), canned, {});
}

DeviceCoding::DeviceCoding(const CodingDevice& device, ControlPanel panel)
    : device_(device), panel_(std::move(panel)) {}

DeviceCoding::DeviceCoding(const CodingDevice& device, Compose compose)
    : device_(device), compose_(std::move(compose)) {}

CodingJobPlan DeviceCoding::plan() {
    CodingJobPlan plan;
    plan.device = device_.address;
    plan.identityReply = device_.codeCanned.identity;
    plan.readsBefore = [this](const DeviceIdentity& identity) { return readSteps(identity); };
    plan.snapshot = [this](const DeviceIdentity&) { return snapshot(); };
    return plan;
}

std::vector<CodingStep> DeviceCoding::readSteps(const DeviceIdentity& identity) {
    ci_ = codingIndexNumber(identity);
    // Emptied for each run, or blocks of an earlier run would be written again.
    blocks_.clear();
    fresh_.clear();
    std::vector<CodingStep> steps;
    const std::vector<BlockRead> reads =
        device_.readsAt ? device_.readsAt(identity, CodingPass::Code) : device_.reads(ci_);
    for (const BlockRead& read : reads) {
        CodingStep step;
        step.request = cannedRequest(read, device_.codeCanned);
        // Keeps its own copy of the read, because `reads` is gone by the time the reply arrives.
        step.received = [this, read](const QByteArray& reply) {
            putBlock(fresh_, read.block, blockOfReply(read, reply));
        };
        step.errorSource = read.errorSource;
        steps.push_back(std::move(step));
        blocks_.push_back(read.block);
    }
    return steps;
}

CodingSnapshot DeviceCoding::snapshot() {
    if (device_.checkFresh) device_.checkFresh(ci_, fresh_);
    if (compose_) {
        written_ = compose_(ci_, fresh_);
    } else {
        // Starts from the bytes just read, so whatever the map leaves alone goes back unchanged.
        written_ = fresh_;
        writeCodingMap(device_.map(ci_), ci_, written_, panel_, device_.writeRule);
    }
    CodingSnapshot snapshot;
    // Without `areas`, written_ is indexed by every block read, so a Compose has to return a place
    // for each.
    if (device_.areas) snapshot.areas = device_.areas(ci_, written_, fresh_);
    else
        for (int block : blocks_) snapshot.areas.push_back(device_.area(block, written_[block]));
    if (device_.after) snapshot.after = device_.after();
    return snapshot;
}

}  // namespace qm::coding
