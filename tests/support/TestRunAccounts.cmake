# Read by ctest before it runs anything. The tests that use the database
# server log in with the two accounts the test command (scripts/test.sh)
# makes for its run alone, and find their passwords in the environment it
# gives ctest; a ctest started by hand has neither.
if(NOT DEFINED ENV{QV_TEST_DB_PASSWORD})
  message(NOTICE "Os testes que usam o servidor de banco de dados vão falhar: as contas de "
    "teste existem só enquanto roda o comando de teste, que sorteia as suas senhas. Rode os "
    "testes por ele: bash scripts/test.sh (os argumentos vão ao ctest, como -R e o nome do "
    "teste). Os que não usam o servidor: ctest -L unit.")
endif()
