-- Quorvin Ótica: stored procedures.
--
-- Loaded with the mariadb client on every set-up, while the programs of the
-- shop work on: each procedure is replaced in place (CREATE OR REPLACE), so
-- a call finds the old one or the new one, never none, and a set-up
-- stopped anywhere in the file leaves no procedure missing. The file's
-- record of an earlier load is taken back first and written again at its
-- end: a set-up stopped inside it leaves a database no program works on
-- (data/DatabaseVersion) until a set-up loads it whole.
-- Conventions the program relies on:
--   * Parameters are positional; the program calls "CALL name(:p1, ...)" and
--     binds the values in the order declared here.
--   * A procedure runs with the sql_mode it was created with.  The session
--     mode below is the permissive one: text longer than its column is stored
--     cut to the column width, as the program's writers expect.
--   * No procedure commits or starts a transaction: a call outside a
--     transaction commits by itself (autocommit), a call inside one joins it,
--     which is what lets the stock update lock the product row across calls.

-- Every start of the server loads this file again while the shop's
-- programs work on: a program that opens (or reconnects) while its
-- record is taken back waits for this lock, which the load's session
-- holds to its end, rather than refuse the database (data/DatabaseVersion).
DO GET_LOCK(CONCAT('qv_carga_', MD5(DATABASE())), 5);
DELETE FROM `atualizacao_carga` WHERE `arquivo` = 'procedures.sql';

SET NAMES utf8mb4;
SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';

-- One audit row.
DELIMITER $$
CREATE OR REPLACE PROCEDURE sp_i_rastro(
  IN r_data DATE,
  IN r_hora TEXT,
  IN r_operador TEXT,
  IN r_rotina TEXT,
  IN r_operacao TEXT,
  IN r_historico TEXT,
  IN r_favorecido INT,
  IN r_valor DOUBLE,
  IN r_obs TEXT)
BEGIN
  INSERT INTO rastro (`data`, hora, operador, rotina, operacao, historico, favorecido, valor, obs)
  VALUES (r_data, r_hora, r_operador, r_rotina, r_operacao, r_historico, r_favorecido, r_valor, r_obs);
END$$
DELIMITER ;

-- One stock movement row; the product's stock is set separately.
DELIMITER $$
CREATE OR REPLACE PROCEDURE sp_i_movestoque(
  IN m_data DATE,
  IN m_TipoMov TEXT,
  IN m_Tipo TEXT,
  IN m_produto INT,
  IN m_und TEXT,
  IN m_qtd DOUBLE,
  IN m_VlrUnit DOUBLE,
  IN m_desconto DOUBLE,
  IN m_VlrTotal DOUBLE,
  IN m_documento TEXT,
  IN m_favorecido INT,
  IN m_vendedor INT,
  IN m_local TEXT,
  IN m_baseicms DOUBLE,
  IN m_vlricms DOUBLE,
  IN m_nftipo TEXT,
  IN m_nfserie TEXT)
BEGIN
  INSERT INTO movestoque (`data`, TipoMov, tipo, produto, und, qtd, VlrUnit, desconto, VlrTotal,
                          documento, favorecido, vendedor, `local`, baseicms, vlricms, nftipo,
                          nfserie)
  VALUES (m_data, m_TipoMov, m_Tipo, m_produto, m_und, m_qtd, m_VlrUnit, m_desconto, m_VlrTotal,
          m_documento, m_favorecido, m_vendedor, m_local, m_baseicms, m_vlricms, m_nftipo,
          m_nfserie);
END$$
DELIMITER ;

-- Sets the stock of a product to the value the caller computed.
DELIMITER $$
CREATE OR REPLACE PROCEDURE sp_a_produtosest(
  IN p_codigo INT,
  IN p_estoque DOUBLE)
BEGIN
  UPDATE produtos SET estoque = p_estoque WHERE codigo = p_codigo;
END$$
DELIMITER ;

-- Sets the stock kept at location 03; a product without a row there gets one.
DELIMITER $$
CREATE OR REPLACE PROCEDURE sp_a_estoquefilial03(
  IN p_codigo INT,
  IN p_estoque DOUBLE)
BEGIN
  INSERT INTO produtos_local03 (codigo, estoque) VALUES (p_codigo, p_estoque)
  ON DUPLICATE KEY UPDATE estoque = VALUES(estoque);
END$$
DELIMITER ;

-- One item of an open sale.
DELIMITER $$
CREATE OR REPLACE PROCEDURE sp_i_movvenda(
  IN m_seq INT,
  IN m_vendaI TEXT,
  IN m_produto INT,
  IN m_qtd DOUBLE,
  IN m_unit DOUBLE,
  IN m_total DOUBLE)
BEGIN
  INSERT INTO movvenda (seq, vendaI, produto, qtd, unit, total)
  VALUES (m_seq, m_vendaI, m_produto, m_qtd, m_unit, m_total);
END$$
DELIMITER ;

-- Writes the closing values into the sale's row.
DELIMITER $$
CREATE OR REPLACE PROCEDURE sp_a_vendafec(
  IN v_vendaI TEXT,
  IN v_fechada TEXT,
  IN v_cliente INT,
  IN v_desconto DOUBLE,
  IN v_formapagto TEXT,
  IN v_Operador TEXT,
  IN v_itens DOUBLE,
  IN v_subtotal DOUBLE,
  IN v_total DOUBLE,
  IN v_local TEXT,
  IN v_tipo TEXT)
BEGIN
  UPDATE venda
     SET fechada = v_fechada,
         cliente = v_cliente,
         desconto = v_desconto,
         formapagto = v_formapagto,
         operador = v_Operador,
         itens = v_itens,
         subtotal = v_subtotal,
         total = v_total,
         `local` = v_local,
         tipo = v_tipo
   WHERE vendaI = v_vendaI;
END$$
DELIMITER ;

-- A new order, in state 0 (being edited).
DELIMITER $$
CREATE OR REPLACE PROCEDURE sp_i_pedido(
  IN p_pedido INT,
  IN p_data DATE,
  IN p_hora TEXT,
  IN p_tipo TEXT,
  IN p_vendedor INT)
BEGIN
  INSERT INTO pedidos (pedido, `data`, hora, tipo, vendedor, os_i)
  VALUES (p_pedido, p_data, p_hora, p_tipo, p_vendedor, 0);
END$$
DELIMITER ;

-- One item of an order (`venda` holds the order number).
DELIMITER $$
CREATE OR REPLACE PROCEDURE sp_i_movpedido(
  IN m_venda INT,
  IN m_produto INT,
  IN m_qtd DOUBLE,
  IN m_unit DOUBLE,
  IN m_total DOUBLE,
  IN m_und TEXT)
BEGIN
  INSERT INTO movpedido (venda, produto, qtd, unit, total, und)
  VALUES (m_venda, m_produto, m_qtd, m_unit, m_total, m_und);
END$$
DELIMITER ;

-- Finishing an order: release date, releasing technician, time and state.
DELIMITER $$
CREATE OR REPLACE PROCEDURE sp_a_pedido(
  IN p_pedido INT,
  IN p_liberacao DATE,
  IN p_liberado INT,
  IN p_horaL TEXT,
  IN p_os_i INT)
BEGIN
  UPDATE pedidos
     SET liberacao = p_liberacao,
         liberado = p_liberado,
         horaL = p_horaL,
         os_i = p_os_i
   WHERE pedido = p_pedido;
END$$
DELIMITER ;

-- One payment row of an order (one per payment kind).
DELIMITER $$
CREATE OR REPLACE PROCEDURE sp_i_pedidopg(
  IN p_pedido INT,
  IN p_formapgto TEXT,
  IN p_total DOUBLE,
  IN p_cliente INT,
  IN p_parcelas INT)
BEGIN
  INSERT INTO pedidospg (pedido, formapgto, total, cliente, parcelas)
  VALUES (p_pedido, p_formapgto, p_total, p_cliente, p_parcelas);
END$$
DELIMITER ;

-- Payment of an order at the cashier: discount, payment date, state, operator.
DELIMITER $$
CREATE OR REPLACE PROCEDURE sp_a_pedidofec(
  IN p_pedido INT,
  IN p_desconto DOUBLE,
  IN p_datapg DATE,
  IN p_os_i INT,
  IN p_opcaixa INT)
BEGIN
  UPDATE pedidos
     SET desconto = p_desconto,
         datapg = p_datapg,
         os_i = p_os_i,
         opcaixa = p_opcaixa
   WHERE pedido = p_pedido;
END$$
DELIMITER ;

-- The routines above are in, for the steps done so far: the database is of
-- a version only once its routines are (schema.sql, `atualizacao_carga`).
INSERT INTO `atualizacao_carga` (`arquivo`, `versao`, `feito`)
  SELECT 'procedures.sql', COALESCE(MAX(`passo`), 0), NOW() FROM `atualizacao_passo`
  ON DUPLICATE KEY UPDATE `versao` = VALUES(`versao`), `feito` = VALUES(`feito`);
DO RELEASE_LOCK(CONCAT('qv_carga_', MD5(DATABASE())));
