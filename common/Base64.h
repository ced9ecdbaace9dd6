#pragma once

// Base64 in the standard alphabet with "=" padding and a CR LF after every
// 76 output characters. Callers provide the output buffers, sized with the
// Calculate... functions or allocated by the Create... functions. Stateless:
// any thread may call these.
namespace Base64
{
// The 64 characters of the standard alphabet, in value order.
extern const char BASE64_ALPHABET[65];

// Value of each 7-bit character code: the inverse of the alphabet, 61 for
// "=", 0 for anything else. Codes of 128 and above have no entry and read 0.
extern const char BASE64_DEALPHABET[128];

// Bytes needed to encode p_InputByteCount bytes, the line breaks and the
// closing NUL included; 0 when that would not fit in an unsigned int.
unsigned int CalculateRecquiredEncodeOutputBufferSize(unsigned int p_InputByteCount);

// Bytes enough to decode the NUL-terminated text: at least what
// DecodeBuffer writes for any text, exactly the decoded size for unbroken
// text made by EncodeBuffer. Line breaks count, so the size may be larger.
unsigned int CalculateRecquiredDecodeOutputBufferSize(const char* p_pInputBufferString);

// Allocates a zero-filled buffer of the encoding size with malloc, stores it
// through p_ppEncodingBuffer (null on failure) and returns its size (0 on
// failure). The caller frees it.
unsigned int CreateMatchingEncodingBuffer(unsigned int p_InputByteCount, char** p_ppEncodingBuffer);

// The same with the decoding size of the text; an empty result still gets
// a buffer (of one byte) to free.
unsigned int CreateMatchingDecodingBuffer(const char* p_pInputBufferString, char** p_ppDecodingBuffer);

// Writes the four characters for 1, 2 or 3 input bytes, "=" filling the
// group; any other count writes nothing.
void EncodeByteTriple(const char* p_pInputBuffer, unsigned int InputCharacters, char* p_pOutputBuffer);

// Zero-fills the output buffer of the encoding size, then writes the text
// and its NUL into it.
void EncodeBuffer(const char* p_pInputBuffer, unsigned int p_InputBufferLength, char* p_pOutputBufferString);

// Decodes one group of four characters; returns the bytes written: 1 when
// the third character is "=", 2 when only the fourth is, else 3.
unsigned int DecodeByteQuartet(const char* p_pInputBuffer, char* p_pOutputBuffer);

// Decodes a NUL-terminated text, passing over every character outside the
// alphabet and "=" (line breaks, blanks) and ignoring an incomplete last
// group. Returns the bytes written.
unsigned int DecodeBuffer(const char* p_pInputBufferString, char* p_pOutputBuffer);
}
