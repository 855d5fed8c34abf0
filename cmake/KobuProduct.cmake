# The product's build-time settings. The framework reads them through the generated header
# <kobu_product_settings.h>; the plug-in targets read them from these variables.

set(QUILLMERE_PRODUCT_NAME      "Quillmere")
set(QUILLMERE_COMPANY_NAME      "Quillmere Audio")
set(QUILLMERE_COMPANY_WEBSITE   "https://quillmere.example")
set(QUILLMERE_COMPANY_COPYRIGHT "(c) 2024, Quillmere Audio")
# A URI, as the LV2 manifest stores it.
set(QUILLMERE_COMPANY_EMAIL     "mailto:support@quillmere.example")
set(QUILLMERE_VERSION           "${PROJECT_VERSION}")
# The version of the framework the product is built with (expansions name the one they need).
set(KOBU_FRAMEWORK_VERSION      "4.1.0")
set(QUILLMERE_MANUFACTURER_CODE "Qlmr")
set(QUILLMERE_PLUGIN_CODE       "Qlm1")
set(QUILLMERE_LV2_URI           "https://quillmere.example/plugins/quillmere")
set(QUILLMERE_EXPANSION_TYPE    "FilesOnly")
set(QUILLMERE_DEFAULT_USER_PRESET "Choose A Preset")

set(KOBU_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/kobu_product_settings.h.in"
               "${KOBU_GENERATED_DIR}/kobu_product_settings.h" @ONLY)
