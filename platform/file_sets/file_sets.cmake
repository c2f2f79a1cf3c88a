# Several files replaced as one unit: the journal that lets an interrupted
# commit be finished or undone.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/commit_journal.h ${CMAKE_CURRENT_LIST_DIR}/commit_journal.cpp)
