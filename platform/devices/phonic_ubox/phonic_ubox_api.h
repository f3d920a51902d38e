#pragma once
// libphonic_ubox.so: a one-line caller-ID box that reports what happens on the line through a
// callback, called on a thread of the library.
#include <stdint.h>

#include "device_export.h"

#ifdef __cplusplus
extern "C" {
#endif

// Event numbers passed to the callback.
enum {
    UBOX_EVENT_FOUND = 1,  // device found; the handle argument is the device handle
    UBOX_EVENT_REMOVED = 2,
    UBOX_EVENT_FAULT = 3,
    UBOX_EVENT_RESET = 10,
    UBOX_EVENT_RING = 11,
    UBOX_EVENT_OFFHOOK = 12,
    UBOX_EVENT_LINE_FLOATING = 13,
    UBOX_EVENT_RING_CANCELLED = 15,
    UBOX_EVENT_RECORDING = 20,
    UBOX_EVENT_CALLERID = 21,  // parameter: pointer to the number, zero-terminated GBK
    UBOX_EVENT_KEY = 22,       // parameter: the character of the key
    UBOX_EVENT_FAULT2 = 24,
    UBOX_EVENT_PLAY_END = 25,
    UBOX_EVENT_PLAY_ERROR = 26,
    UBOX_EVENT_BUSY_TONE = 27,
    UBOX_EVENT_DIAL_DONE = 28,
    UBOX_EVENT_POLARITY = 29,
    UBOX_EVENT_ONHOOK = 30,
    UBOX_EVENT_RING_STOP = 31,
};

// Results of ubox_send_dtmf besides 0.
enum { UBOX_ERR_NO_DEVICE = -2, UBOX_ERR_NOT_OPEN = -7, UBOX_ERR_CODING = -12 };

// Device handle, event number, parameter and three values not used. Handle and parameter are
// pointer-sized, so that a text pointer fits on 64-bit.
typedef void (*ubox_event_callback)(intptr_t handle, int event, intptr_t param, intptr_t reserved1,
                                    intptr_t reserved2, intptr_t reserved3);

QRN_DEVICE_API int ubox_open(ubox_event_callback callback, int mode);
QRN_DEVICE_API int ubox_open_logfile(int on);
QRN_DEVICE_API void ubox_close(void);
QRN_DEVICE_API int ubox_record_file(intptr_t handle, const char* path, int mode);
QRN_DEVICE_API int ubox_stop_record(intptr_t handle);
QRN_DEVICE_API int ubox_get_product_ID(intptr_t handle);
QRN_DEVICE_API int ubox_soft_hook_off(intptr_t handle);
QRN_DEVICE_API int ubox_send_dtmf(intptr_t handle, const char* digits);

#ifdef __cplusplus
}
#endif
