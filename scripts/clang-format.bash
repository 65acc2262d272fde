# Sourced by scripts/format, scripts/check-format and scripts/setup: the one
# clang-format major version that lays out Korvo's sources (another version
# formats the same code differently, so CI and every machine use this one).
KORVO_CLANG_FORMAT_MAJOR=14
KORVO_CLANG_FORMAT=clang-format-${KORVO_CLANG_FORMAT_MAJOR}
# The C++ sources it formats (the suffixes scripts/check-layering reads).
KORVO_FORMATTED_SOURCES=('*.h' '*.hh' '*.hpp' '*.hxx' '*.inl' '*.ipp' '*.tpp' '*.c' '*.cc' '*.cpp' '*.cxx')

# Ends the script when the pinned clang-format is not installed.
require_clang_format() {
  if ! command -v "$KORVO_CLANG_FORMAT" >/dev/null 2>&1; then
    echo "$(basename "$0"): $KORVO_CLANG_FORMAT is not installed; Korvo's sources are laid out by" \
      "clang-format $KORVO_CLANG_FORMAT_MAJOR (scripts/setup installs it)" >&2
    exit 1
  fi
  if ! "$KORVO_CLANG_FORMAT" --version | grep -q "version ${KORVO_CLANG_FORMAT_MAJOR}\."; then
    echo "$(basename "$0"): $KORVO_CLANG_FORMAT is not clang-format $KORVO_CLANG_FORMAT_MAJOR:" \
      "$("$KORVO_CLANG_FORMAT" --version)" >&2
    exit 1
  fi
}
