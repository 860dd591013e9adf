-- The loading of container 5000 and its sales note, as the ERP's loading and
-- invoicing module writes them once the container is released: this library
-- has no form for either, so the export clerk's day (dia_exportacao_test.cpp,
-- docs/walkthrough.md) runs this script through ostrivel-sql in that
-- module's place. It is the only step of the day that writes to the database
-- other than through the forms. Every value comes from what the forms wrote:
-- the container's sales order, its lines, plate, seal and carrier, the
-- order's importer and mark, the company's SIF. Keys 5100 to 5199 (lots
-- 510000 to 519999) are the script's own; the note takes company 1's next
-- number. Run it with the day's clock:
--   ostrivel-sql --user NAVIR --now '16/12/2026 09:30:00' DATABASE THIS_FILE
WHENEVER SQLERROR EXIT FAILURE ROLLBACK

-- The loading list: the container's vehicle (by its plate), carrier and
-- seal, leaving now; the container's sales order is its first order.
INSERT INTO NAVIR_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA_ROMANEIO,
  SEQUENCIAL_VEICULO, DATA_SAIDA, NUMERO_LACRE, PLACA_VEICULO, SEQUENCIAL_TRANSPORTADORA)
SELECT 5100, P.CODIGO_EMPRESA, TRUNC(SYSDATE), V.SEQUENCIAL_VEICULO, SYSDATE, C.LACRE,
       C.PLACA_VEICULO, C.SEQUENCIAL_TRANSPORTADORA
  FROM NAVIR_VEN.CONTAINER C, NAVIR_VEN.PEDIDO P, NAVIR_GER.VEICULO V
 WHERE C.ID_CONTAINER = 5000
   AND P.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO
   AND V.PLACA (+) = C.PLACA_VEICULO;
UPDATE NAVIR_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 5100, ORDEM_CARREGAMENTO = 1
 WHERE SEQUENCIAL_PEDIDO = (SELECT SEQUENCIAL_PEDIDO FROM NAVIR_VEN.CONTAINER
                             WHERE ID_CONTAINER = 5000);

-- The sales note of the container's sales order, issued and printed today to
-- the order's importer with the order's mark, for the value of the
-- container's lines.
INSERT INTO NAVIR_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NUMERO_NOTA, CODIGO_EMPRESA,
  CODIGO_CLIENTE, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, SITUACAO, DATA_EMISSAO, MARCA,
  NOTA_SAIDA, VALOR_TOTAL, SERIE)
SELECT 5100, N.PROXIMA, P.CODIGO_EMPRESA, P.CODIGO_CLIENTE, P.SEQUENCIAL_PEDIDO, 5100, 'I',
       TRUNC(SYSDATE), OV.MARCA, N.PROXIMA,
       (SELECT SUM(CP.QUANTIDADE * CP.VALOR) FROM NAVIR_VEN.CONTAINER_PRODUTO CP
         WHERE CP.ID_CONTAINER = C.ID_CONTAINER), '1'
  FROM NAVIR_VEN.CONTAINER C, NAVIR_VEN.PEDIDO P, NAVIR_VEN.INVOICE I,
       NAVIR_VEN.ORDEM_VENDA OV,
       (SELECT NVL(MAX(NUMERO_NOTA), 0) + 1 PROXIMA FROM NAVIR_MAT.NOTA_SAIDA
         WHERE CODIGO_EMPRESA = 1) N
 WHERE C.ID_CONTAINER = 5000
   AND P.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO
   AND I.ID_INVOICE = C.ID_INVOICE
   AND OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA;

-- Per item of the sales order: the boxes loaded, as production lots of at
-- most 1 000 kg of the item's product made under the company's SIF for the
-- export order (their labels, shipped), linked to the item; and the note's
-- item.
DECLARE
  v_lote  NUMBER := 510000;
  v_chave NUMBER := 5100;
  v_peso  NUMBER;
BEGIN
  FOR item IN (SELECT IP.SEQUENCIAL_ITEM_PEDIDO, IP.SEQUENCIAL_PRODUTO, IP.QUANTIDADE,
                      IP.TIPO_UNIDADE_MEDIDA, E.SIF, I.ID_ORDEM_VENDA
                 FROM NAVIR_VEN.CONTAINER C, NAVIR_VEN.ITEM_PEDIDO IP, NAVIR_VEN.PEDIDO P,
                      NAVIR_FIS.EMPRESA E, NAVIR_VEN.INVOICE I
                WHERE C.ID_CONTAINER = 5000
                  AND IP.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO
                  AND P.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO
                  AND E.CODIGO_EMPRESA = P.CODIGO_EMPRESA
                  AND I.ID_INVOICE = C.ID_INVOICE
                ORDER BY IP.SEQUENCIAL_ITEM_PEDIDO) LOOP
    INSERT INTO NAVIR_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO)
    VALUES (v_chave, item.SEQUENCIAL_ITEM_PEDIDO);
    v_peso := item.QUANTIDADE;
    WHILE v_peso > 0 LOOP
      INSERT INTO NAVIR_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, CODIGO_SIF, PESO,
                                          ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, EXPEDIDO)
      VALUES (v_lote, v_chave, TO_CHAR(item.SIF), LEAST(v_peso, 1000), item.ID_ORDEM_VENDA,
              item.SEQUENCIAL_PRODUTO, 1);
      v_lote := v_lote + 1;
      v_peso := v_peso - 1000;
    END LOOP;
    INSERT INTO NAVIR_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA, SEQUENCIAL_NOTA_SAIDA,
      SEQUENCIAL_PRODUTO, QUANTIDADE, PESO, TIPO_UNIDADE_MEDIDA)
    VALUES (v_chave, 5100, item.SEQUENCIAL_PRODUTO, item.QUANTIDADE, item.QUANTIDADE,
            item.TIPO_UNIDADE_MEDIDA);
    v_chave := v_chave + 1;
  END LOOP;
END;
/

COMMIT;
