/* SPDX-License-Identifier: MIT */
/* A stand-in for the codec library that the codec tests load as tarnix.dat. It exports the
 * entry points under the names of one spelling (STUB_UNDERSCORE: with a leading underscore
 * and a mode function, as the program's own library; else plain with speex_lib_get_mode, as
 * the system's), writes every call into a log the tests read, and produces frames whose
 * decoded values the tests choose. */
#include <stdio.h>
#include <string.h>

#ifdef STUB_UNDERSCORE
#define NAME(x) _##x
#else
#define NAME(x) x
#endif
#define EXPORT __attribute__((visibility("default")))

static char calls[4096];
static int mode;  /* the mode descriptor handed out */
static int encoder, decoder;

static void Note(const char* text) {
    if (strlen(calls) + strlen(text) + 2 < sizeof calls) {
        strcat(calls, text);
        strcat(calls, ";");
    }
}

/* Lives in the caller's bit buffer, which is larger. */
struct Bits {
    char data[16];
    int n;
};

EXPORT const char* stub_calls(void) { return calls; }
EXPORT void stub_clear(void) { calls[0] = 0; }

#ifdef STUB_UNDERSCORE
EXPORT const void* _SpeexNbMode(void) {
    Note("nb_mode");
    return &mode;
}
#else
EXPORT const void* speex_lib_get_mode(int id) {
    char text[32];
    snprintf(text, sizeof text, "lib_get_mode %d", id);
    Note(text);
    return &mode;
}
#endif

static void Ctl(const char* who, int request, void* ptr) {
    char text[64];
    snprintf(text, sizeof text, "%s %d=%d", who, request, *(int*)ptr);
    Note(text);
    if (request == 3) *(int*)ptr = 160;   /* frame size */
    if (request == 19) *(int*)ptr = 15000; /* bit-rate */
}

EXPORT void* NAME(speex_encoder_init)(const void* m) {
    Note(m == &mode ? "enc_init" : "enc_init with another mode");
    return &encoder;
}
EXPORT int NAME(speex_encoder_ctl)(void* state, int request, void* ptr) {
    (void)state;
    Ctl("enc_ctl", request, ptr);
    return 0;
}
/* A frame is 'E' and its first sample's low and high byte. */
EXPORT int NAME(speex_encode)(void* state, float* in, void* bits) {
    struct Bits* b = bits;
    int v = (int)in[0];
    (void)state;
    b->data[0] = 'E';
    b->data[1] = (char)(v & 0xFF);
    b->data[2] = (char)((v >> 8) & 0xFF);
    b->n = 3;
    return 0;
}
EXPORT void NAME(speex_encoder_destroy)(void* state) {
    (void)state;
    Note("enc_destroy");
}
EXPORT void* NAME(speex_decoder_init)(const void* m) {
    Note(m == &mode ? "dec_init" : "dec_init with another mode");
    return &decoder;
}
EXPORT int NAME(speex_decoder_ctl)(void* state, int request, void* ptr) {
    (void)state;
    Ctl("dec_ctl", request, ptr);
    return 0;
}
/* "C": values beyond the 16-bit range and halves; anything else: every sample is the frame's
 * first byte times 100. */
EXPORT int NAME(speex_decode)(void* state, void* bits, float* out) {
    struct Bits* b = bits;
    int i;
    (void)state;
    for (i = 0; i < 160; ++i) out[i] = (float)((signed char)b->data[0] * 100);
    if (b->n == 1 && b->data[0] == 'C') {
        const float values[] = {40000.0f, -40000.0f, 2.5f, 3.5f, -2.5f, 32767.4f, -32768.6f};
        memset(out, 0, 160 * sizeof(float));
        memcpy(out, values, sizeof values);
    }
    return 0;
}
EXPORT void NAME(speex_decoder_destroy)(void* state) {
    (void)state;
    Note("dec_destroy");
}
EXPORT void NAME(speex_bits_init)(void* bits) {
    memset(bits, 0, sizeof(struct Bits));
    Note("bits_init");
}
EXPORT void NAME(speex_bits_reset)(void* bits) { ((struct Bits*)bits)->n = 0; }
EXPORT int NAME(speex_bits_nbytes)(void* bits) { return ((struct Bits*)bits)->n; }
EXPORT int NAME(speex_bits_write)(void* bits, char* out, int max) {
    struct Bits* b = bits;
    int n = b->n < max ? b->n : max;
    memcpy(out, b->data, (size_t)n);
    return n;
}
EXPORT void NAME(speex_bits_read_from)(void* bits, const char* in, int len) {
    struct Bits* b = bits;
    b->n = len < 16 ? len : 16;
    memcpy(b->data, in, (size_t)b->n);
}
EXPORT void NAME(speex_bits_destroy)(void* bits) {
    (void)bits;
    Note("bits_destroy");
}
