/* Renaming one file or folder safely, for programs in any language that can call C.
 * Paths and names are UTF-8. Nothing is ever overwritten: a taken name gets a number
 * ("Photo 2.jpg"). Strings returned by this interface are released with qv_free or
 * qv_rename_result_free. */
#ifndef QV_RENAME_H
#define QV_RENAME_H

#ifdef __cplusplus
extern "C" {
#endif

enum qv_rename_outcome {
    QV_RENAMED = 0,   /* moved to destination_path */
    QV_COPIED = 1,    /* copied to destination_path */
    QV_UNCHANGED = 2, /* already had that name; destination_path is the source path */
    QV_FAILED = 3     /* error_text says why */
};

typedef struct qv_rename_result {
    int outcome;            /* an enum qv_rename_outcome */
    char *destination_path; /* NULL when failed */
    char *error_text;       /* NULL unless failed */
} qv_rename_result;

/* The name with every "/" turned into ":". */
char *qv_sanitized_name(const char *name);
/* The path the item would get: the name inside the folder, numbered when taken. */
char *qv_available_destination(const char *name, const char *folder, const char *source_path, int is_copy);
/* Renames (copy == 0) or copies (copy != 0) the item to the name inside the folder. */
qv_rename_result qv_rename_item(const char *source_path, const char *new_name, const char *folder, int copy);

void qv_rename_result_free(qv_rename_result *result);
void qv_free(char *text);

#ifdef __cplusplus
}
#endif

#endif
