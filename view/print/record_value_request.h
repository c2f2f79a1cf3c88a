#pragma once
// The lParam of UM_GETRECORDVALUE: the numeric value of a field in a record,
// written into value by the form view.
struct RecordValueRequest {
    int record = 0;
    int field = 0;
    double value = 0.0;
};
