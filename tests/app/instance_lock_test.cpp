/*
 * Checks the two guards of a start against real files in temporary folders: one turns away a
 * second holder of the same name and folder, the other locks a start file that marks the program
 * as in use. Two lock objects in one process play the rival programs. The start file's tests
 * follow its life from creation through locking to deletion, and the cases where it is left
 * behind, cannot be opened or cannot be made.
 */
#include "platform/instance/instance_lock.h"
#include "platform/temp_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::SingleInstanceLock;
using platform::StartFileLock;

TEST(SingleInstanceLock, SecondHolderIsTurnedAwayUntilTheFirstLetsGo) {
    testsupport::TempDir dir;
    SingleInstanceLock first, second;
    EXPECT_EQ(first.acquire("hPrevVLBact", dir.path()), SingleInstanceLock::Result::Acquired);
    EXPECT_EQ(second.acquire("hPrevVLBact", dir.path()), SingleInstanceLock::Result::HeldElsewhere);
    EXPECT_FALSE(second.held());
    first.release();
    // The object that was turned away can be used again; a refused acquire leaves it ready for
    // another try.
    EXPECT_EQ(second.acquire("hPrevVLBact", dir.path()), SingleInstanceLock::Result::Acquired);
}

TEST(SingleInstanceLock, MissingFolderMeansNoGuardRatherThanASecondInstance) {
    testsupport::TempDir dir;
    SingleInstanceLock lock;
    EXPECT_EQ(lock.acquire("hPrevVLBact", dir.file("gone")), SingleInstanceLock::Result::Unavailable);
}

TEST(StartFileLock, CreatesHoldsAndDeletesTheFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("vlf_ex_fg.tmp");
    StartFileLock lock;
    ASSERT_EQ(lock.lock(path), StartFileLock::Result::Held);
    EXPECT_TRUE(platform::FileExists(path));
    lock.unlockAndDelete();
    EXPECT_FALSE(platform::FileExists(path));
    EXPECT_FALSE(lock.held());
}

// Whatever the creator's umask, another user of the folder can open the file
// to test its lock, and so take it over after a crash.
TEST(StartFileLock, NewFileCanBeOpenedByEveryUserOfTheFolder) {
    testsupport::TempDir dir;
    const std::string path = dir.file("vlf_ex_fg.tmp");
    // With this mask a file created with mode 0666 would end up as 0600. The mask belongs to the
    // whole process, so it is put back before any ASSERT can leave the test.
    mode_t old = ::umask(077);
    StartFileLock lock;
    StartFileLock::Result result = lock.lock(path);
    ::umask(old);
    ASSERT_EQ(result, StartFileLock::Result::Held);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    lock.unlockAndDelete();
}

TEST(StartFileLock, HeldFileIsInUseAndOnlyTheHolderDeletesIt) {
    testsupport::TempDir dir;
    const std::string path = dir.file("vlf_ex_fg.tmp");
    StartFileLock holder, other;
    ASSERT_EQ(holder.lock(path), StartFileLock::Result::Held);
    EXPECT_EQ(other.lock(path), StartFileLock::Result::InUse);
    // Without the lock this call must do nothing, or a refused program would delete the file of
    // the one that is running.
    other.unlockAndDelete();
    EXPECT_TRUE(platform::FileExists(path));
    holder.unlockAndDelete();
    EXPECT_FALSE(platform::FileExists(path));
}

TEST(StartFileLock, LeftoverFileOfACrashedRunIsTakenOver) {
    testsupport::TempDir dir;
    const std::string path = dir.file("vlf_ex_fg.tmp");
    testsupport::WriteBytes(path, {});
    StartFileLock lock;
    EXPECT_EQ(lock.lock(path), StartFileLock::Result::Held);
    lock.close();
    EXPECT_TRUE(platform::FileExists(path)); // closing alone leaves it
}

TEST(StartFileLock, NameThatCannotBeOpenedRunsWithoutHoldingAndIsNotDeleted) {
    testsupport::TempDir dir;
    const std::string path = dir.file("vlf_ex_fg.tmp");
    // A folder under the name cannot be opened for writing even by root, whom permission bits
    // would not stop.
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    StartFileLock lock;
    EXPECT_EQ(lock.lock(path), StartFileLock::Result::NotHeld);
    lock.unlockAndDelete();
    EXPECT_TRUE(platform::IsDirectory(path));
}

TEST(StartFileLock, FolderThatCannotTakeTheFileFailsToCreate) {
    testsupport::TempDir dir;
    StartFileLock lock;
    EXPECT_EQ(lock.lock(dir.file("missing/vlf_ex_fg.tmp")), StartFileLock::Result::CreateFailed);
}
