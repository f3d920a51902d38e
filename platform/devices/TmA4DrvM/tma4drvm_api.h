#pragma once
// libTmA4DrvM.so: a two-channel telephone box, polled for events per channel.
#include <stdint.h>

#include "device_export.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    TV_EVENT_LOCAL_OFFHOOK = 0,
    TV_EVENT_DIAL_END = 4,
    TV_EVENT_PLAY_END = 5,
    TV_EVENT_LINE_DTMF = 10,
    TV_EVENT_REMOTE_HANGUP = 12,
    TV_EVENT_NO_ANSWER = 13,
    TV_EVENT_BUSY = 14,
    TV_EVENT_LOCAL_ONHOOK = 19,
    TV_EVENT_LOCAL_KEY = 29,
    TV_EVENT_CALLERID = 30,
    TV_EVENT_INCOMING_STOP = 31,
    TV_EVENT_CALLERID2 = 32,
    TV_EVENT_RINGBACK = 33,
    TV_EVENT_REMOVED = 36,
    TV_EVENT_ATTACHED = 37,
    TV_EVENT_FLASH_DONE = 43,
};

enum { TV_EVENT_TEXT = 46 };  // characters of the text field

// The event record: the code is the second 32-bit field, the text starts at byte 12.
typedef struct {
    int32_t channel;
    int32_t code;
    int32_t param;
    char text[TV_EVENT_TEXT + 2];
} TV_EVENT;

QRN_DEVICE_API int TV_InitializeEX(int mode, int reserved);  // > 0 success
QRN_DEVICE_API short TV_GetChannels(void);
QRN_DEVICE_API int TV_SetDTMFParam(int channel, int a, int b, int c, int d);
QRN_DEVICE_API int TV_SetCheckDTMFLevel(int channel, int level);
QRN_DEVICE_API int TV_EnableEchoCanceller(int channel, int on);
// > 0 = an event is in the record.
QRN_DEVICE_API int TV_GetEvent(int channel, TV_EVENT* event);
QRN_DEVICE_API int TV_StartRecordFile(int channel, const char* path, int a, int b);  // handle, -1
QRN_DEVICE_API int TV_StopRecordFile(int channel, int handle, int a);
QRN_DEVICE_API void TV_Disable(void);

#ifdef __cplusplus
}
#endif
