// The font files of StaticTypefaces, alone in a file that includes nothing: ccache does not
// store an object whose source uses the assembler's .incbin (it cannot know the files they
// pull in), so this one is compiled every time and takes a moment, while StaticTypefaces.cpp
// and the rest of its unity batch come from the cache.
//
// The font files are pulled into the read-only data of this object by the assembler, from the
// packages that the dependency script installs (fonts-lato, fonts-dejavu-core, fonts-oxygen),
// and from the folder where it puts Source Code Pro from the npm registry (KOBU_CODE_FONT_DIR,
// with the font's licence, the SIL Open Font License 1.1, beside it). The symbols are hidden: a
// plug-in binary exports none of them.
#ifndef KOBU_CODE_FONT_DIR
 #error "KOBU_CODE_FONT_DIR names the folder of Source Code Pro's faces (src/identifiers/CMakeLists.txt)"
#endif

#define KOBU_EMBED_FONT_FILE(symbol, path)                                  \
    ".section .rodata.kobu_fonts,\"a\"\n"                                  \
    ".balign 16\n"                                                          \
    ".globl " #symbol "_begin\n"                                            \
    ".hidden " #symbol "_begin\n"                                           \
    #symbol "_begin:\n"                                                     \
    ".incbin \"" path "\"\n"                                                \
    ".globl " #symbol "_end\n"                                              \
    ".hidden " #symbol "_end\n"                                             \
    #symbol "_end:\n"                                                       \
    ".previous\n"

__asm__ (KOBU_EMBED_FONT_FILE (kobu_font_lato_bold, "/usr/share/fonts/truetype/lato/Lato-Bold.ttf")
         KOBU_EMBED_FONT_FILE (kobu_font_lato_regular, "/usr/share/fonts/truetype/lato/Lato-Regular.ttf")
         KOBU_EMBED_FONT_FILE (kobu_font_code_regular, KOBU_CODE_FONT_DIR "/SourceCodePro-Regular.otf")
         KOBU_EMBED_FONT_FILE (kobu_font_code_bold, KOBU_CODE_FONT_DIR "/SourceCodePro-Bold.otf")
         KOBU_EMBED_FONT_FILE (kobu_font_oxygen_bold, "/usr/share/fonts/truetype/oxygen/Oxygen-Sans-Bold.ttf")
         KOBU_EMBED_FONT_FILE (kobu_font_monospace_regular, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf")
         KOBU_EMBED_FONT_FILE (kobu_font_monospace_bold, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"));

#undef KOBU_EMBED_FONT_FILE
