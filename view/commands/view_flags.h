#pragma once
// Program-wide display and print flags that the view, the canvas, the record
// printer and the main frame all read. Inline so that every library sees the
// one definition without a source file of its own.

// A print or preview job runs; the main frame ignores its Tab, Enter and
// Delete handling meanwhile.
inline int g_bPrinting = 0;
// Fields show their input-order numbers on the canvas.
inline int g_bShowFieldOrder = 0;
