// The field attribute file ".vlf": whatever reads must write back and read
// again.
#include "fuzz_input.h"
#include "model/attr/field_attr_list.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzing::SetUpOnce();
    CFieldAttrList list;
    if (!list.Deserialize(data, size))
        return 0;
    const std::vector<uint8_t> again = list.Serialize();
    CFieldAttrList copy;
    if (!copy.Deserialize(again.data(), again.size()) || copy.Serialize() != again)
        std::abort();
    return 0;
}
