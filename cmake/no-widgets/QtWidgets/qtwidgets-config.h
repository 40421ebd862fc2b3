// Found first on the include path of the libraries below the windows (the
// platform's core, locale and database layers, the data module, the shared
// routines and every business folder's steps): any Qt Widgets header pulls
// this file in and stops the build there.
#error "This library must not use Qt Widgets: windows and printouts live in TFrm* and *Report files"
