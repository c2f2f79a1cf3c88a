#pragma once
// Fixtures that hold windows must end before the application object does:
// a window destroyed after it takes the program down at exit. Such fixtures
// are made on first use and destroyed by EndAppFixtures, which the
// benchmark mains call before their QApplication goes.
#include <functional>
#include <memory>
#include <vector>

namespace benchsupport {

inline std::vector<std::function<void()>> &AppFixtureEnds() {
    static std::vector<std::function<void()>> ends;
    return ends;
}

// Runs `end` in EndAppFixtures, last registered first.
inline void AtAppFixturesEnd(std::function<void()> end) { AppFixtureEnds().push_back(std::move(end)); }

inline void EndAppFixtures() {
    std::vector<std::function<void()>> &ends = AppFixtureEnds();
    while (!ends.empty()) {
        std::function<void()> end = std::move(ends.back());
        ends.pop_back();
        end();
    }
}

// The one T of the program, made on first use, destroyed by EndAppFixtures.
template <class T> T &AppFixture() {
    static std::unique_ptr<T> made;
    if (!made) {
        made = std::make_unique<T>();
        AtAppFixturesEnd([] { made.reset(); });
    }
    return *made;
}

} // namespace benchsupport
