#include "coding/lcm/CodingMapEngine.h"

#include "frame/Language.h"
#include "frame/QmError.h"

namespace qm::lcm {

const coding::CodingMapTable& lszMap() {
    raiseError(err::errCodingIndexUnsupported, LoadResString(10018));
}

}  // namespace qm::lcm
