/* Reads a file's version resource as Windows tools do and compares it with what is expected.
 * Usage: VersionInfo FILE MAJOR.MINOR.PATCH NAME=VALUE...
 * The numbers are the fixed file and product versions; each NAME is a string of the US English
 * Unicode block (FileVersion, ProductName, ...). Prints every mismatch; exits 1 on any. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* Returns how many of the two versions differ, 0 to 2; a block without usable fixed information
   counts as one mismatch. */
static int compareFixedVersion(const void* block, const char* expected) {
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT size = 0;
    /* The pointer received leads into the block itself, so it is not freed here and is good only
       as long as the block is. */
    if (!VerQueryValueA(block, "\\", (void**)&fixed, &size) || size < sizeof *fixed) {
        fprintf(stderr, "no fixed version information\n");
        return 1;
    }
    char file[64];
    char product[64];
    /* Each 32-bit field packs two 16-bit numbers. With 0x00010002 in the MS field and 0x00030000
       in the LS field the text is "1.2.3"; the low half of LS, the fourth number, is left out of
       the comparison. */
    snprintf(file, sizeof file, "%lu.%lu.%lu", (unsigned long)HIWORD(fixed->dwFileVersionMS),
             (unsigned long)LOWORD(fixed->dwFileVersionMS), (unsigned long)HIWORD(fixed->dwFileVersionLS));
    snprintf(product, sizeof product, "%lu.%lu.%lu", (unsigned long)HIWORD(fixed->dwProductVersionMS),
             (unsigned long)LOWORD(fixed->dwProductVersionMS), (unsigned long)HIWORD(fixed->dwProductVersionLS));
    int mismatches = 0;
    if (strcmp(file, expected) != 0) {
        fprintf(stderr, "fixed file version %s, expected %s\n", file, expected);
        ++mismatches;
    }
    if (strcmp(product, expected) != 0) {
        fprintf(stderr, "fixed product version %s, expected %s\n", product, expected);
        ++mismatches;
    }
    printf("fixed file and product version: %s, %s\n", file, product);
    return mismatches;
}

static int compareString(const void* block, const char* expectation) {
    /* The first equals sign separates name and value, so a value may contain further ones. */
    const char* equals = strchr(expectation, '=');
    if (equals == NULL) {
        fprintf(stderr, "not NAME=VALUE: %s\n", expectation);
        return 1;
    }
    char query[256];
    /* The name is not terminated where it ends, so its length is passed as the precision: for
       "ProductName=X" that is 11 characters. */
    snprintf(query, sizeof query, "\\StringFileInfo\\040904B0\\%.*s", (int)(equals - expectation), expectation);
    char* value = NULL;
    UINT length = 0;
    if (!VerQueryValueA(block, query, (void**)&value, &length)) {
        fprintf(stderr, "no %s\n", query);
        return 1;
    }
    printf("%s: %s\n", query, value);
    if (strcmp(value, equals + 1) != 0) {
        fprintf(stderr, "%s is \"%s\", expected \"%s\"\n", query, value, equals + 1);
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s FILE MAJOR.MINOR.PATCH NAME=VALUE...\n", argv[0]);
        return 2;
    }
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
    if (size == 0) {
        fprintf(stderr, "%s has no version resource (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    void* block = malloc(size);
    /* The size check above matters to this call, which fills a buffer of just that size. */
    if (block == NULL || !GetFileVersionInfoA(argv[1], 0, size, block)) {
        fprintf(stderr, "cannot read the version resource of %s\n", argv[1]);
        return 1;
    }
    int mismatches = compareFixedVersion(block, argv[2]);
    /* Every expectation is checked even after a mismatch, so one run reports them all. The sum
       serves only to tell zero from more; the exit code stays 1 for any number of mismatches,
       apart from 2 for wrong usage. */
    for (int argument = 3; argument < argc; ++argument) mismatches += compareString(block, argv[argument]);
    free(block);
    return mismatches == 0 ? 0 : 1;
}
