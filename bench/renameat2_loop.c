/* The baseline for the batch benchmark: the same pair file as `quorvantile-bench batch`,
 * renamed by a plain loop of renameat2(RENAME_NOREPLACE) calls with no planning or checks.
 * With --swaps, a pair (a, b) followed by (b, a) is done as three renames through a
 * temporary name. Prints the number of renames made. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv)
{
    int swaps = argc == 3 && strcmp(argv[2], "--swaps") == 0;
    if (argc < 2 || (argc == 3 && !swaps) || argc > 3) {
        fprintf(stderr, "usage: renameat2-loop FILE [--swaps]\n");
        return 2;
    }
    FILE *in = fopen(argv[1], "r");
    if (!in) {
        perror(argv[1]);
        return 2;
    }
    size_t count = 0, capacity = 1024;
    char **from = malloc(capacity * sizeof *from), **to = malloc(capacity * sizeof *to);
    char *line = NULL;
    size_t size = 0;
    ssize_t n;
    while ((n = getline(&line, &size, in)) > 0) {
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
            line[--n] = 0;
        char *tab = strchr(line, '\t');
        if (!tab)
            continue;
        *tab = 0;
        if (count == capacity) {
            capacity *= 2;
            from = realloc(from, capacity * sizeof *from);
            to = realloc(to, capacity * sizeof *to);
        }
        from[count] = strdup(line);
        to[count] = strdup(tab + 1);
        ++count;
    }
    fclose(in);

    size_t done = 0;
    char temp[4096];
    for (size_t i = 0; i < count; ++i) {
        if (swaps && i + 1 < count && strcmp(from[i], to[i + 1]) == 0 && strcmp(to[i], from[i + 1]) == 0) {
            snprintf(temp, sizeof temp, "%s (renaming 0000)", from[i]);
            if (renameat2(AT_FDCWD, from[i], AT_FDCWD, temp, RENAME_NOREPLACE) == 0
                && renameat2(AT_FDCWD, from[i + 1], AT_FDCWD, from[i], RENAME_NOREPLACE) == 0
                && renameat2(AT_FDCWD, temp, AT_FDCWD, to[i], RENAME_NOREPLACE) == 0)
                done += 2;
            ++i;
            continue;
        }
        if (renameat2(AT_FDCWD, from[i], AT_FDCWD, to[i], RENAME_NOREPLACE) == 0)
            ++done;
    }
    printf("renamed %zu\n", done);
    return 0;
}
