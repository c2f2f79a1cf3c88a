// Random edits of a record store checked step by step against a plain map of
// the same records and against an independent reader of the page layout.
#include "model/records/record_store.h"
#include "support/data_file_checker.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace {

using testsupport::RecordMap;

constexpr int kMaxRecords = 300;
constexpr int kMaxFields = 999;

int StepsToRun() {
    if (const char *s = std::getenv("LUMINARIS_RECORDS_STEPS"))
        return std::max(1, std::atoi(s));
#if defined(__SANITIZE_ADDRESS__)
    return 3000; // keeps the sanitizer run within a minute or two
#else
    return 6000;
#endif
}

class Differential {
public:
    Differential(uint32_t seed, const std::string &folder) : m_rng(seed), m_folder(folder) {}

    void run(int steps) {
        ASSERT_EQ(m_store.Open(), 0);
        // A run may begin up to the record limit: then small records share
        // full pages of rows, and every split or deletion moves many rows.
        for (int n = pick(1, kMaxRecords); n > 0; --n)
            appendRecord();
        verifyImage();
        for (int step = 0; step < steps; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            int record = -1;
            std::string what = doRandomOperation(record, step % 1000 < 650 ? kGrow : kShrink);
            SCOPED_TRACE(what);
            verifyRecord(record);
            verifyImage();
            if (::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure())
                return;
            if (step % 500 == 499)
                saveAndReopen();

            if (::testing::Test::HasFatalFailure())
                return;
        }
        saveAndReopen();
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    std::string randomText() {
        int bucket = pick(0, 99);
        int len = bucket < 55 ? pick(0, 12) : bucket < 85 ? pick(13, 300) : pick(301, 2000);
        std::string s;
        while (int(s.size()) < len) {
            if (pick(0, 3) == 0 && int(s.size()) + 2 <= len) {
                s += char(0x82); // a double-byte character
                s += char(pick(0x40, 0xFC));
            } else {
                s += char(pick(1, 255));
            }
        }
        return s;
    }

    static constexpr int kHot = 2; // the records that get most of the cells

    int m_hotPercent = 75;

    int pickRecord() {
        // A few records get most of the cells, so that records span pages.
        if (pick(0, 99) < m_hotPercent)
            return pick(0, std::min(kHot, int(m_model.size())) - 1);
        return pick(0, int(m_model.size()) - 1);
    }

    int pickField(int record) {
        const RecordMap &m = m_model[size_t(record)];
        if (!m.empty() && pick(0, 2) == 0) {
            auto it = m.begin();
            std::advance(it, pick(0, int(m.size()) - 1));
            return it->first;
        }
        return pick(0, kMaxFields - 1);
    }

    void appendRecord() {
        ASSERT_EQ(m_store.AppendRecord(), 0);
        m_model.emplace_back();
    }

    // The run alternates between growing the records (so that big ones span
    // pages) and shrinking them (so that parts and pages empty and go).
    // Weights out of 1000 of SetCell, DeleteCell, a run of DeleteCell,
    // AppendRecord, DeleteRecord, DeleteFields, and DeleteFields over a range.
    struct Mix {
        int weights[7];
        int hotPercent;       // operations on one of the big records
        int hotDeletePercent; // DeleteRecord of one of the big records
    };
    static constexpr Mix kGrow{{850, 40, 0, 60, 40, 10, 0}, 95, 0};
    static constexpr Mix kShrink{{300, 200, 120, 100, 180, 70, 30}, 60, 20};

    std::string doRandomOperation(int &record, const Mix &mix) {
        m_hotPercent = mix.hotPercent;
        int op = pick(0, 999);
        int kind = 0;
        while (kind < 6 && op >= mix.weights[kind])
            op -= mix.weights[kind++];
        if (kind == 0) {
            record = pickRecord();
            int field = pickField(record);
            std::string text = randomText();
            EXPECT_EQ(m_store.SetCell(record, field, text), 0);
            m_model[size_t(record)][field] = text;
            return "SetCell(" + std::to_string(record) + "," + std::to_string(field) + ", " +
                   std::to_string(text.size()) + " bytes)";
        }
        if (kind == 1) {
            record = pickRecord();
            int field = pickField(record);
            bool exists = m_model[size_t(record)].count(field) > 0;
            EXPECT_EQ(m_store.DeleteCell(record, field), exists ? 0 : RSE_NO_CELL);
            m_model[size_t(record)].erase(field);
            return "DeleteCell(" + std::to_string(record) + "," + std::to_string(field) + ")";
        }
        if (kind == 2) {
            // A run of a record's cells goes, in either order: this empties
            // whole continuation parts.
            record = pickRecord();
            RecordMap &m = m_model[size_t(record)];
            if (m.empty())
                return "nothing";
            std::vector<int> run;
            auto it = m.begin();
            std::advance(it, pick(0, int(m.size()) - 1));
            for (int n = pick(1, 120); n > 0 && it != m.end(); --n, ++it)
                run.push_back(it->first);
            if (pick(0, 1))
                std::reverse(run.begin(), run.end());
            for (int f : run) {
                EXPECT_EQ(m_store.DeleteCell(record, f), 0) << "field " << f;
                m.erase(f);
            }
            return "DeleteCell of " + std::to_string(run.size()) + " cells of record " + std::to_string(record);
        }
        if (kind == 3) {
            if (int(m_model.size()) >= kMaxRecords)
                return "nothing";
            appendRecord();
            record = int(m_model.size()) - 1;
            return "AppendRecord";
        }
        if (kind == 4) {
            if (m_model.size() <= 1)
                return "nothing";
            const int last = int(m_model.size()) - 1;
            record = pick(0, 99) < mix.hotDeletePercent || last < kHot ? pick(0, last) : pick(kHot, last);
            EXPECT_EQ(m_store.DeleteRecord(record), 0);
            m_model.erase(m_model.begin() + record);
            record = std::min(record, int(m_model.size()) - 1);
            return "DeleteRecord(" + std::to_string(record) + ")";
        }
        std::vector<int> fields;
        if (kind == 5) {
            for (int n = pick(1, 4); n > 0; --n)
                fields.push_back(pickField(pickRecord()));
        } else {
            for (int f = pick(0, kMaxFields - 1), n = pick(10, 120); n > 0; --n)
                fields.push_back(f++);
        }
        EXPECT_EQ(m_store.DeleteFields(fields), 0);
        std::sort(fields.begin(), fields.end());
        fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
        for (RecordMap &m : m_model) {
            RecordMap renumbered;
            for (auto &[f, v] : m) {
                auto below = std::lower_bound(fields.begin(), fields.end(), f);
                if (below != fields.end() && *below == f)
                    continue;
                renumbered[f - int(below - fields.begin())] = v;
            }
            m = std::move(renumbered);
        }
        record = pickRecord();
        return "DeleteFields(" + std::to_string(fields.size()) + " fields)";
    }

    void verifyRecord(int record) {
        if (record < 0)
            return;
        ASSERT_EQ(m_store.GetRecordCount(), int(m_model.size()));
        const RecordMap &m = m_model[size_t(record)];
        int count = -1;
        ASSERT_EQ(m_store.GetCellCount(record, count), 0);
        EXPECT_EQ(count, int(m.size()));
        for (auto &[f, v] : m) {
            auto got = m_store.GetCell(record, f);
            ASSERT_TRUE(got.has_value()) << "record " << record << " field " << f << " error " << m_store.m_nError;
            ASSERT_EQ(*got, v) << "record " << record << " field " << f;
        }
        for (int n = 0; n < 3; ++n) {
            int f = pick(0, kMaxFields - 1);
            if (!m.count(f)) {
                EXPECT_FALSE(m_store.GetCell(record, f).has_value());
                EXPECT_EQ(m_store.m_nError, 0);
            }
        }
    }

    void verifyImage() {
        ASSERT_EQ(m_store.CheckStructure(), 0);
        std::vector<uint8_t> image;
        ASSERT_EQ(m_store.GetFileImage(image), 0);
        expectContent(image);
    }

    void expectContent(const std::vector<uint8_t> &image) {
        testsupport::DataFileContent content;
        std::string broken = testsupport::CheckDataFileImage(image, content);
        ASSERT_EQ(broken, "");
        ASSERT_EQ(content.records.size(), m_model.size());
        for (size_t r = 0; r < m_model.size(); ++r)
            ASSERT_TRUE(content.records[r] == m_model[r]) << "record " << r << " differs";
        for (const auto &parts : content.partPages)
            m_maxParts = std::max(m_maxParts, parts.size());
        m_maxPages = std::max(m_maxPages, content.pagesInChain);
        m_maxRecords = std::max(m_maxRecords, content.records.size());
    }

public:
    // How far the run reached, so that a change of the mix that stops
    // exercising the splits shows.
    size_t m_maxParts = 0;
    int m_maxPages = 0;
    size_t m_maxRecords = 0;

private:

    void saveAndReopen() {
        const std::string path = m_folder + "/records.vld";
        ASSERT_TRUE(m_store.SaveAs(path));
        expectContent(testsupport::ReadBytes(path));
        // Further edits continue on a store read back from the file.
        ASSERT_EQ(m_store.Open(path), 0);
        ASSERT_EQ(m_store.GetRecordCount(), int(m_model.size()));
        for (size_t r = 0; r < m_model.size(); ++r) {
            int count = -1;
            ASSERT_EQ(m_store.GetCellCount(int(r), count), 0);
            ASSERT_EQ(count, int(m_model[r].size()));
            for (auto &[f, v] : m_model[r])
                ASSERT_EQ(m_store.GetCell(int(r), f), v);
        }
    }

    std::mt19937 m_rng;
    std::string m_folder;
    CRecordStore m_store;
    std::vector<RecordMap> m_model;
};

// With checkReach the run must have built a record of three parts or more
// and come near the record limit (the fixed seed does; a random one may fall
// short).
void RunWithSeed(uint32_t seed, bool checkReach) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " (repeat with LUMINARIS_RECORDS_SEED=" +
                 std::to_string(seed) + ")");
    testsupport::TempDir dir;
    Differential test(seed, dir.path());
    const int steps = StepsToRun();
    test.run(steps);
    if (checkReach && steps >= 3000) {
        EXPECT_GE(test.m_maxParts, 3u) << "no record ever spanned three pages";
        EXPECT_GE(test.m_maxRecords, size_t(kMaxRecords) * 2 / 3) << "the store never came near the record limit";
    }
    std::printf("seed %u: up to %zu records, %zu parts per record, %d pages in the chain\n", seed,
                test.m_maxRecords, test.m_maxParts, test.m_maxPages);
}

} // namespace

TEST(RecordStoreDifferential, FixedSeed) { RunWithSeed(20261219u, true); }

TEST(RecordStoreDifferential, RandomSeed) {
    uint32_t seed = std::random_device{}();
    if (const char *s = std::getenv("LUMINARIS_RECORDS_SEED"))
        seed = uint32_t(std::strtoul(s, nullptr, 10));
    RunWithSeed(seed, false);
    if (::testing::Test::HasFailure())
        std::printf("record store differential test failed with seed %u\n", seed);
}
