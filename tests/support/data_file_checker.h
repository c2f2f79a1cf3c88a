#pragma once
// An independent reader of data file images for the record store's tests:
// it walks the page chain from the raw bytes, checks every rule of the
// paged layout on its own terms and returns the records it finds.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

using RecordMap = std::map<int, std::string>; // field -> text

struct DataFileContent {
    std::vector<RecordMap> records;
    std::vector<std::vector<int>> partPages; // per record, the pages of its parts in order
    int32_t version = 0;
    int32_t paperX = 0, paperY = 0;
    int pagesInChain = 0;
};

// Empty when the image keeps every rule, else the first broken one.
std::string CheckDataFileImage(const std::vector<uint8_t> &image, DataFileContent &content);

} // namespace testsupport
