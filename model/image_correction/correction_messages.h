#pragma once
// The texts the form view shows around image corrections (UTF-8, shown through the message layer).

// Asked before a turn or a straightening discards the fields (Yes/No).
extern const char *const kMsgDiscardFields;

// Turning by a quarter, a half or an angle.
extern const char *const kMsgTurnFile;
extern const char *const kMsgTurnMemory;
extern const char *const kMsgTurnError;

// Automatic skew correction.
extern const char *const kMsgDeskewNoName;
extern const char *const kMsgDeskewReduceFailed;
extern const char *const kMsgDeskewFile;
extern const char *const kMsgSkewTooLarge;   // -303
extern const char *const kMsgSkewNoImage;    // -302
extern const char *const kMsgSkewNotFound;   // -301
extern const char *const kMsgSkewMemory;     // -300
extern const char *const kMsgSkewOther;

// Erasing a band and removing noise.
extern const char *const kMsgEraseFile;
extern const char *const kMsgDenoiseFile;

// Straightening by a drawn line.
extern const char *const kMsgSkewNoLine;
extern const char *const kMsgSkewFlatLine;
extern const char *const kMsgSkewLineTooSteep;
