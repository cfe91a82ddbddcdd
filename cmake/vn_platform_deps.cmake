# System libraries of the drawing, image and display layers (pkg-config
# names; the Debian packages are listed in run.sh and the README).
find_package(PkgConfig REQUIRED)

# Only what a binary uses becomes a dependency of it: the release tree links
# so anyway (GCC's default), the sanitizer trees would otherwise load the
# drawing and display libraries into every plug-in and tool.
if(TARGET vn_platform_image)
  target_link_options(vn_platform_image INTERFACE LINKER:--as-needed)
endif()

if(TARGET vn_platform_image)
  pkg_check_modules(VN_PNG REQUIRED IMPORTED_TARGET libpng)
  target_link_libraries(vn_platform_image PUBLIC PkgConfig::VN_PNG)
endif()

if(TARGET vn_platform_gdi)
  pkg_check_modules(VN_CAIRO REQUIRED IMPORTED_TARGET cairo)
  pkg_check_modules(VN_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
  pkg_check_modules(VN_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  target_link_libraries(vn_platform_gdi PUBLIC PkgConfig::VN_CAIRO PkgConfig::VN_FREETYPE PkgConfig::VN_FONTCONFIG)
endif()

if(TARGET vn_platform_x11)
  pkg_check_modules(VN_X11 REQUIRED IMPORTED_TARGET x11)
  pkg_check_modules(VN_XEXT REQUIRED IMPORTED_TARGET xext)
  target_link_libraries(vn_platform_x11 PUBLIC PkgConfig::VN_X11 PkgConfig::VN_XEXT)
endif()
