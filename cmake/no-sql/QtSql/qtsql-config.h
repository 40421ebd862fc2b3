// Found first on the include path of the electronic-invoice libraries that
// run headless with no database (the document model and the services): any
// Qt Sql header pulls this file in and stops the build there.
#error "This library must not use Qt Sql: the NF-e model and services run without a database"
