# The fonts of the program's preferred list, as Debian's font packages (which `make deps`
# installs) hold them: Roboto for the interface, DejaVu for the generic families and
# Liberation Sans as Arial's metric twin. The Windows program looks in its fonts\ folder
# first; the browser build packs them into its data file.
set(KELVARIUM_FONT_FILES
  /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf
  /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf)
set(KELVARIUM_FONT_LICENCES
  fonts-roboto-unhinted:Roboto fonts-dejavu-core:DejaVu fonts-liberation2:Liberation)
foreach(file ${KELVARIUM_FONT_FILES})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: run make deps")
  endif()
endforeach()
