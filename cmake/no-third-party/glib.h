// Found first on the include path of game and host code: they use platform/*.h only.
#error "game and host code include only platform/*.h, not glib.h (put the code in src/platform)"
