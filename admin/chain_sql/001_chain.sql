-- The head office's schema "chain" on a chain's central PostgreSQL database. kelmar-chain applies
-- this script (again) at init and upgrade as the owner role, in the schema it has made for it;
-- every statement is safe to repeat.
--
-- The head office never reads across the stations' schemas: triggers on each station's tables
-- keep these summary tables inside the station's own transactions, so a page reads a few indexed
-- rows whether the chain has 1 station or 2,000. A station's name here is always the schema its
-- tables live in (the trigger's TG_TABLE_SCHEMA), never a value the station wrote.
--
-- Dates are the station's yyyymmdd texts, times hhnnss, moments yyyymmddhhnnss, as the stations
-- store them. Amounts are whole won.

-- stations: one row per station kelmar-chain has added.
--   station      the station's code: its schema and its login role
--   added_at     when add-station first made it
--   removed_at   when remove-station took its role away (its data kept); NULL while it works
CREATE TABLE IF NOT EXISTS chain.stations (
  station text PRIMARY KEY,
  added_at timestamptz NOT NULL DEFAULT now(),
  removed_at timestamptz
);

-- files: one row per station and transfer file (trade date, trade code, institution code), as
-- long as the station has its history row, or it is in doubt, or it has refused accounts.
--   station            the station's code
--   trade_dt           trade date, yyyymmdd
--   trade_code         the two-digit trade code ("91", "01", ...)
--   institution_code   the institution (기관) code
--   side               'deposit' (kinhistory) or 'withdrawal' (kouthistory); NULL when the history
--                      row is gone and only the send journal or refused accounts keep the file
--   state              'waiting' (송신대기), 'in_doubt' (확인필요), 'sent' (송신완료) or
--                      'results' (결과수신), as the station's own lists name it
--   history_status     Status of the history row as the station wrote it ('1' waiting, '2' sent)
--   requested_count    accounts of the file (history Req_cnt)
--   requested_amount   their amount (history Req_amt)
--   in_doubt_since     yyyymmddhhnnss: the last block of the oldest unsettled send run left (the
--                      VAN host may hold the file); NULL when no run of the file is unsettled
--   send_dt, send_end_tm   when the send was booked (the file's summary row, transdsp or
--                      center_transdsp); NULL before
--   recv_dt, recv_end_tm   when the bank's results were booked; NULL before
--   refused_count      accounts the bank refused (rows of refused_accounts)
--   refused_amount     their amount
--   updated_at         the commit that last changed the row (its transaction's start)
CREATE TABLE IF NOT EXISTS chain.files (
  station text NOT NULL,
  trade_dt text NOT NULL,
  trade_code text NOT NULL,
  institution_code text NOT NULL,
  side text,
  state text NOT NULL,
  history_status text,
  requested_count bigint,
  requested_amount bigint,
  in_doubt_since text,
  send_dt text,
  send_end_tm text,
  recv_dt text,
  recv_end_tm text,
  refused_count bigint NOT NULL DEFAULT 0,
  refused_amount bigint NOT NULL DEFAULT 0,
  updated_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (station, trade_dt, trade_code, institution_code)
);

-- The chain's day: every station's files of one trade date.
CREATE INDEX IF NOT EXISTS files_day ON chain.files (trade_dt, station);
-- Refused amounts per day, of the chain or of one station, read from the index alone.
CREATE INDEX IF NOT EXISTS files_refused ON chain.files (trade_dt)
  INCLUDE (station, refused_count, refused_amount) WHERE refused_count > 0;
-- Every file in doubt across the chain, oldest first.
CREATE INDEX IF NOT EXISTS files_in_doubt ON chain.files (in_doubt_since)
  WHERE state = 'in_doubt';

-- refused_accounts: one row per account record the bank refused (result received, result code
-- other than "00"), kept while the station has the record.
--   station, trade_dt, trade_code, institution_code   the file, as in files
--   account            the account number as the station stores it (Temp_account)
--   amount             the amount; NULL when the stored text is no whole number
--   result_code        the bank's result code
--   result_kind        the result's kind (result_gubun) as stored, NULL when the layout has none
CREATE TABLE IF NOT EXISTS chain.refused_accounts (
  station text NOT NULL,
  trade_dt text NOT NULL,
  trade_code text NOT NULL,
  institution_code text NOT NULL,
  account text NOT NULL,
  amount bigint,
  result_code text,
  result_kind text
);

CREATE INDEX IF NOT EXISTS refused_accounts_file
  ON chain.refused_accounts (station, trade_dt, trade_code, institution_code);

-- last_runs: per station, the last exchange of each kind the link program started in each mode
-- (from the station's link_runs; kept once the station's tables have link_runs).
--   station            the station's code
--   kind               'send', 'list' or 'receive'
--   mode               'window' (a clerk's click) or 'unattended' (vanlink --send/--receive)
--   run_id             the run's id in the station's link_runs
--   started_at, ended_at   yyyymmddhhnnss of the station's clock; ended_at NULL while under way
--                      or when the program stopped before its end
--   outcome            done, nothing_to_do, refused, no_answer, dropped, local_fault, in_doubt
--   ended_in           the step that decided it
--   host_code          the host's reply code where it refused
--   cause              a local fault's part of the station
--   files_sent, records_sent, files_received, records_received   booked by the run
--   updated_at         the commit that last changed the row
CREATE TABLE IF NOT EXISTS chain.last_runs (
  station text NOT NULL,
  kind text NOT NULL,
  mode text NOT NULL,
  run_id text NOT NULL,
  started_at text NOT NULL,
  ended_at text,
  outcome text,
  ended_in text,
  host_code text,
  cause text,
  files_sent bigint,
  records_sent bigint,
  files_received bigint,
  records_received bigint,
  updated_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (station, kind, mode)
);

-- The functions below plan each statement for the values at hand (plan_cache_mode): a plan kept
-- from when a summary table was small would read the whole table once it has the chain's rows.

-- A stored amount as whole won, or NULL: a summary never fails a station's booking.
CREATE OR REPLACE FUNCTION chain.whole_won(value text) RETURNS bigint
  LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $$
    SELECT CASE WHEN btrim(value) ~ '^[0-9]{1,18}$' THEN btrim(value)::bigint END
$$;

CREATE OR REPLACE FUNCTION chain.whole_won(value double precision) RETURNS bigint
  LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $$
    SELECT CASE WHEN value >= 0 AND value < 1e18 THEN round(value)::bigint END
$$;

-- Makes the file's row of files again from the station's tables: its history row (either
-- side), its send journal, its summary row and its refused accounts.
CREATE OR REPLACE FUNCTION chain.refresh_file(p_station text, p_trade_dt text, p_code text,
                                              p_institution text) RETURNS void
  LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp SET plan_cache_mode = force_custom_plan
  AS $$
DECLARE
  history record;
  summary record;
  doubt text;
  refused record;
  new_state text;
BEGIN
  EXECUTE format(
    'SELECT side, status, req_cnt, req_amt FROM ('
    ' SELECT ''deposit''::text AS side, status, req_cnt, req_amt FROM %1$I.kinhistory'
    '  WHERE trade_dt = $1 AND gikwan_code = $3 AND substr(trade_gubun, 1, 2) = $2'
    ' UNION ALL'
    ' SELECT ''withdrawal''::text, status, req_cnt, req_amt FROM %1$I.kouthistory'
    '  WHERE trade_dt = $1 AND gikwan_code = $3 AND substr(trade_gubun, 1, 2) = $2'
    ') h ORDER BY status DESC NULLS LAST LIMIT 1', p_station)
    INTO history USING p_trade_dt, p_code, p_institution;
  EXECUTE format(
    'SELECT min(last_block_sent_at) FROM %I.send_journal'
    ' WHERE trade_dt = $1 AND gikwan_code = $3 AND substr(trade_gubun, 1, 2) = $2'
    ' AND last_block_sent_at IS NOT NULL AND booked_at IS NULL AND clerk_choice IS NULL',
    p_station)
    INTO doubt USING p_trade_dt, p_code, p_institution;
  EXECUTE format(
    'SELECT send_dt, send_end_tm, recv_dt, recv_end_tm FROM ('
    ' SELECT nullif(btrim(send_dt), '''') AS send_dt, nullif(btrim(send_end_tm), '''') AS send_end_tm,'
    '  nullif(btrim(recv_dt), '''') AS recv_dt, nullif(btrim(recv_end_tm), '''') AS recv_end_tm'
    '  FROM %1$I.transdsp'
    '  WHERE trade_dt = $1 AND gikwan_code = $3 AND substr(trade_gubun, 1, 2) = $2'
    ' UNION ALL'
    ' SELECT nullif(btrim(send_dt), ''''), nullif(btrim(send_end_tm), ''''),'
    '  nullif(btrim(recv_dt), ''''), nullif(btrim(recv_end_tm), '''')'
    '  FROM %1$I.center_transdsp'
    '  WHERE trade_dt = $1 AND gikwan_code = $3 AND substr(trade_gubun, 1, 2) = $2'
    ') s ORDER BY recv_dt DESC NULLS LAST LIMIT 1', p_station)
    INTO summary USING p_trade_dt, p_code, p_institution;
  SELECT count(*) AS accounts, coalesce(sum(amount), 0) AS amount INTO refused
    FROM chain.refused_accounts
    WHERE station = p_station AND trade_dt = p_trade_dt AND trade_code = p_code
      AND institution_code = p_institution;

  IF history.side IS NULL AND doubt IS NULL AND refused.accounts = 0 THEN
    DELETE FROM chain.files
      WHERE station = p_station AND trade_dt = p_trade_dt AND trade_code = p_code
        AND institution_code = p_institution;
    RETURN;
  END IF;
  -- The station's own lists: results once any came back, sent once booked, in doubt only while
  -- the file still waits.
  new_state := CASE
    WHEN summary.recv_dt IS NOT NULL OR refused.accounts > 0 THEN 'results'
    WHEN history.status = '2' THEN 'sent'
    WHEN doubt IS NOT NULL THEN 'in_doubt'
    ELSE 'waiting' END;
  INSERT INTO chain.files AS f (station, trade_dt, trade_code, institution_code, side, state,
      history_status, requested_count, requested_amount, in_doubt_since, send_dt, send_end_tm,
      recv_dt, recv_end_tm, refused_count, refused_amount, updated_at)
    VALUES (p_station, p_trade_dt, p_code, p_institution, history.side, new_state,
      history.status, chain.whole_won(history.req_cnt), chain.whole_won(history.req_amt), doubt,
      summary.send_dt, summary.send_end_tm, summary.recv_dt, summary.recv_end_tm,
      refused.accounts, refused.amount, now())
    ON CONFLICT (station, trade_dt, trade_code, institution_code) DO UPDATE SET
      side = EXCLUDED.side, state = EXCLUDED.state, history_status = EXCLUDED.history_status,
      requested_count = EXCLUDED.requested_count, requested_amount = EXCLUDED.requested_amount,
      in_doubt_since = EXCLUDED.in_doubt_since, send_dt = EXCLUDED.send_dt,
      send_end_tm = EXCLUDED.send_end_tm, recv_dt = EXCLUDED.recv_dt,
      recv_end_tm = EXCLUDED.recv_end_tm, refused_count = EXCLUDED.refused_count,
      refused_amount = EXCLUDED.refused_amount, updated_at = EXCLUDED.updated_at;
END
$$;

-- Trigger of a station's tables with one row per file (history, send journal, summary rows):
-- the file before and after the change is made again.
CREATE OR REPLACE FUNCTION chain.on_file_row() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  SET plan_cache_mode = force_custom_plan AS $$
DECLARE
  -- The schema's name is of type name, which compares bytewise ("C"); as text of the database's
  -- own collation it matches the summary tables' indexes.
  own text COLLATE "default" := TG_TABLE_SCHEMA;
BEGIN
  IF TG_OP IN ('UPDATE', 'DELETE') AND OLD.trade_dt IS NOT NULL AND OLD.trade_gubun IS NOT NULL
      AND OLD.gikwan_code IS NOT NULL THEN
    PERFORM chain.refresh_file(own, OLD.trade_dt, substr(OLD.trade_gubun, 1, 2),
                               OLD.gikwan_code);
  END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') AND NEW.trade_dt IS NOT NULL AND NEW.trade_gubun IS NOT NULL
      AND NEW.gikwan_code IS NOT NULL AND (TG_OP = 'INSERT' OR
        (OLD.trade_dt, substr(OLD.trade_gubun, 1, 2), OLD.gikwan_code) IS DISTINCT FROM
        (NEW.trade_dt, substr(NEW.trade_gubun, 1, 2), NEW.gikwan_code)) THEN
    PERFORM chain.refresh_file(own, NEW.trade_dt, substr(NEW.trade_gubun, 1, 2),
                               NEW.gikwan_code);
  END IF;
  RETURN NULL;
END
$$;

-- Trigger of a station's account records (kelmarin, kelmarout), fired only for a record that is
-- or was refused: the refused account is taken out or put in, and its file made again.
CREATE OR REPLACE FUNCTION chain.on_account_row() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  SET plan_cache_mode = force_custom_plan AS $$
DECLARE
  -- The schema's name is of type name, which compares bytewise ("C"); as text of the database's
  -- own collation it matches the summary tables' indexes.
  own text COLLATE "default" := TG_TABLE_SCHEMA;
BEGIN
  IF TG_OP IN ('UPDATE', 'DELETE') AND OLD.trade_dt IS NOT NULL AND OLD.trade_code IS NOT NULL
      AND OLD.gikwan_code IS NOT NULL AND OLD.send_recv = '2'
      AND OLD.result_code IS DISTINCT FROM '00' THEN
    DELETE FROM chain.refused_accounts WHERE ctid = (
      SELECT ctid FROM chain.refused_accounts
        WHERE station = own AND trade_dt = OLD.trade_dt
          AND trade_code = substr(OLD.trade_code, 1, 2) AND institution_code = OLD.gikwan_code
          AND account = coalesce(OLD.temp_account, '')
          AND result_code IS NOT DISTINCT FROM OLD.result_code
          AND amount IS NOT DISTINCT FROM chain.whole_won(OLD.amount)
        LIMIT 1);
    PERFORM chain.refresh_file(own, OLD.trade_dt, substr(OLD.trade_code, 1, 2),
                               OLD.gikwan_code);
  END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') AND NEW.trade_dt IS NOT NULL AND NEW.trade_code IS NOT NULL
      AND NEW.gikwan_code IS NOT NULL AND NEW.send_recv = '2'
      AND NEW.result_code IS DISTINCT FROM '00' THEN
    INSERT INTO chain.refused_accounts (station, trade_dt, trade_code, institution_code, account,
        amount, result_code, result_kind)
      VALUES (own, NEW.trade_dt, substr(NEW.trade_code, 1, 2), NEW.gikwan_code,
        coalesce(NEW.temp_account, ''), chain.whole_won(NEW.amount), NEW.result_code,
        NEW.result_gubun);
    PERFORM chain.refresh_file(own, NEW.trade_dt, substr(NEW.trade_code, 1, 2),
                               NEW.gikwan_code);
  END IF;
  RETURN NULL;
END
$$;

-- Makes the station's row of last_runs for one kind and mode again from its link_runs.
CREATE OR REPLACE FUNCTION chain.refresh_last_run(p_station text, p_kind text, p_mode text)
  RETURNS void
  LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp SET plan_cache_mode = force_custom_plan
  AS $$
DECLARE
  run record;
BEGIN
  EXECUTE format(
    'SELECT run_id, started_at, ended_at, outcome, ended_in, host_code, cause, files_sent,'
    ' records_sent, files_received, records_received FROM %I.link_runs'
    ' WHERE kind = $1 AND mode = $2 ORDER BY started_at DESC, run_id DESC LIMIT 1', p_station)
    INTO run USING p_kind, p_mode;
  IF run.run_id IS NULL THEN
    DELETE FROM chain.last_runs WHERE station = p_station AND kind = p_kind AND mode = p_mode;
    RETURN;
  END IF;
  INSERT INTO chain.last_runs AS l (station, kind, mode, run_id, started_at, ended_at, outcome,
      ended_in, host_code, cause, files_sent, records_sent, files_received, records_received,
      updated_at)
    VALUES (p_station, p_kind, p_mode, run.run_id, run.started_at, run.ended_at, run.outcome,
      run.ended_in, run.host_code, run.cause, run.files_sent, run.records_sent,
      run.files_received, run.records_received, now())
    ON CONFLICT (station, kind, mode) DO UPDATE SET
      run_id = EXCLUDED.run_id, started_at = EXCLUDED.started_at, ended_at = EXCLUDED.ended_at,
      outcome = EXCLUDED.outcome, ended_in = EXCLUDED.ended_in, host_code = EXCLUDED.host_code,
      cause = EXCLUDED.cause, files_sent = EXCLUDED.files_sent,
      records_sent = EXCLUDED.records_sent, files_received = EXCLUDED.files_received,
      records_received = EXCLUDED.records_received, updated_at = EXCLUDED.updated_at;
END
$$;

-- Trigger of a station's link_runs.
CREATE OR REPLACE FUNCTION chain.on_run_row() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  SET plan_cache_mode = force_custom_plan AS $$
DECLARE
  -- The schema's name is of type name, which compares bytewise ("C"); as text of the database's
  -- own collation it matches the summary tables' indexes.
  own text COLLATE "default" := TG_TABLE_SCHEMA;
BEGIN
  IF TG_OP IN ('UPDATE', 'DELETE') THEN
    PERFORM chain.refresh_last_run(own, OLD.kind, OLD.mode);
  END IF;
  IF TG_OP = 'INSERT' OR (TG_OP = 'UPDATE' AND (OLD.kind, OLD.mode) IS DISTINCT FROM
      (NEW.kind, NEW.mode)) THEN
    PERFORM chain.refresh_last_run(own, NEW.kind, NEW.mode);
  END IF;
  RETURN NULL;
END
$$;

-- Makes every row of one station again from its tables: after its triggers were first made on
-- tables that already held rows.
CREATE OR REPLACE FUNCTION chain.rebuild_station(p_station text) RETURNS void
  LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp SET plan_cache_mode = force_custom_plan
  AS $$
DECLARE
  file record;
BEGIN
  DELETE FROM chain.files WHERE station = p_station;
  DELETE FROM chain.refused_accounts WHERE station = p_station;
  DELETE FROM chain.last_runs WHERE station = p_station;
  IF to_regclass(format('%I.link_runs', p_station)) IS NOT NULL THEN
    FOR file IN EXECUTE format('SELECT DISTINCT kind, mode FROM %I.link_runs', p_station) LOOP
      PERFORM chain.refresh_last_run(p_station, file.kind, file.mode);
    END LOOP;
  END IF;
  EXECUTE format(
    'INSERT INTO chain.refused_accounts (station, trade_dt, trade_code, institution_code, account,'
    '  amount, result_code, result_kind)'
    ' SELECT $1, trade_dt, substr(trade_code, 1, 2), gikwan_code, coalesce(temp_account, ''''),'
    '  chain.whole_won(amount), result_code, result_gubun FROM %1$I.kelmarin'
    '  WHERE send_recv = ''2'' AND result_code IS DISTINCT FROM ''00'' AND trade_dt IS NOT NULL'
    '  AND trade_code IS NOT NULL AND gikwan_code IS NOT NULL'
    ' UNION ALL'
    ' SELECT $1, trade_dt, substr(trade_code, 1, 2), gikwan_code, coalesce(temp_account, ''''),'
    '  chain.whole_won(amount), result_code, result_gubun FROM %1$I.kelmarout'
    '  WHERE send_recv = ''2'' AND result_code IS DISTINCT FROM ''00'' AND trade_dt IS NOT NULL'
    '  AND trade_code IS NOT NULL AND gikwan_code IS NOT NULL', p_station)
    USING p_station;
  FOR file IN EXECUTE format(
    'SELECT DISTINCT trade_dt, substr(trade_gubun, 1, 2) AS code, gikwan_code FROM ('
    ' SELECT trade_dt, trade_gubun, gikwan_code FROM %1$I.kinhistory'
    ' UNION ALL SELECT trade_dt, trade_gubun, gikwan_code FROM %1$I.kouthistory'
    ' UNION ALL SELECT trade_dt, trade_gubun, gikwan_code FROM %1$I.send_journal'
    ' UNION ALL SELECT trade_dt, trade_code, institution_code FROM chain.refused_accounts'
    '  WHERE station = $1'
    ') f WHERE trade_dt IS NOT NULL AND trade_gubun IS NOT NULL AND gikwan_code IS NOT NULL',
    p_station) USING p_station
  LOOP
    PERFORM chain.refresh_file(p_station, file.trade_dt, file.code, file.gikwan_code);
  END LOOP;
END
$$;

REVOKE ALL ON FUNCTION chain.whole_won(text), chain.whole_won(double precision),
  chain.refresh_file(text, text, text, text), chain.on_file_row(), chain.on_account_row(),
  chain.rebuild_station(text), chain.refresh_last_run(text, text, text), chain.on_run_row()
  FROM PUBLIC;
