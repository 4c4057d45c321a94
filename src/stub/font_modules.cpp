// The font engine's start-up for the self-decrypting program, with only the
// font formats a desktop's fonts come in.
//
// Debian's static font engine registers every module it was built with when
// it starts (bitmap and legacy formats, font validators, distance-field
// renderers), and everything each of them uses, web-font decompression
// included. This file defines the engine's start-up and shut-down entry
// points, so the linker takes them from here instead of from the archive's
// own start-up object, and registers: TrueType and OpenType (TrueType and
// CFF outlines), Type 1, the hinters and the anti-aliased and monochrome
// renderers. Fonts of other formats are skipped by the font configuration
// when it scans a folder, as fonts it cannot read. The FREETYPE_PROPERTIES
// variable is not read.
//
// WOFF2 web fonts need a Brotli decoder: the stand-in below refuses them, so
// such a font is skipped like any other font that cannot be read.
#include <brotli/decode.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <initializer_list>

extern "C" {

// The engine's own memory functions (exported, but declared only in its
// internal headers).
FT_Memory FT_New_Memory();
void FT_Done_Memory(FT_Memory memory);

extern const FT_Module_Class autofit_module_class;
extern const FT_Module_Class tt_driver_class;
extern const FT_Module_Class t1_driver_class;
extern const FT_Module_Class cff_driver_class;
extern const FT_Module_Class sfnt_module_class;
extern const FT_Module_Class pshinter_module_class;
extern const FT_Module_Class ft_smooth_renderer_class;
extern const FT_Module_Class ft_raster1_renderer_class;
extern const FT_Module_Class psaux_module_class;
extern const FT_Module_Class psnames_module_class;

void FT_Add_Default_Modules(FT_Library library) {
  // The engine's own order: drivers first, then what they look up by name.
  for (const FT_Module_Class* module :
       {&autofit_module_class, &tt_driver_class, &t1_driver_class, &cff_driver_class,
        &sfnt_module_class, &pshinter_module_class, &ft_smooth_renderer_class,
        &ft_raster1_renderer_class, &psaux_module_class, &psnames_module_class}) {
    (void)FT_Add_Module(library, module);
  }
}

void FT_Set_Default_Properties(FT_Library) {}

FT_Error FT_Init_FreeType(FT_Library* library) {
  if (library == nullptr) return FT_Err_Invalid_Argument;
  *library = nullptr;
  FT_Memory memory = FT_New_Memory();
  if (memory == nullptr) return FT_Err_Out_Of_Memory;
  const FT_Error error = FT_New_Library(memory, library);
  if (error != FT_Err_Ok) {
    FT_Done_Memory(memory);
    return error;
  }
  FT_Add_Default_Modules(*library);
  return FT_Err_Ok;
}

FT_Error FT_Done_FreeType(FT_Library library) {
  if (library == nullptr) return FT_Err_Invalid_Library_Handle;
  // The library record starts with the memory it was made with.
  FT_Memory memory = *reinterpret_cast<FT_Memory*>(library);
  FT_Done_Library(library);
  FT_Done_Memory(memory);
  return FT_Err_Ok;
}

BrotliDecoderResult BrotliDecoderDecompress(size_t, const uint8_t*, size_t*, uint8_t*) {
  return BROTLI_DECODER_RESULT_ERROR;
}

}  // extern "C"
