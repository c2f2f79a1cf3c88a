# Repainting the canvas's field layer: a full form at fit, a window at 1:1.
if(TARGET test_form_window)
  luminaris_add_bench(bench_render QT_MAIN ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp
    LIBS view_render test_form_window Qt6::Gui)
endif()
