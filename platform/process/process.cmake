# What the program does about runs of its own: the signals that end a run,
# and the temporary files that runs no longer alive left behind.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/termination_signals.h ${CMAKE_CURRENT_LIST_DIR}/termination_signals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stale_temporaries.h ${CMAKE_CURRENT_LIST_DIR}/stale_temporaries.cpp)
